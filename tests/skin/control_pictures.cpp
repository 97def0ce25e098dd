#include "control_pictures.h"
#include <string>
#include <vector>
#include "picture_bytes.h"
#include "winhost/resource_table.h"

uint32_t PagePixel(int x, int y) { return (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) | 90; }

namespace {

Rgba FromRgb(uint32_t rgb, uint8_t a = 255) {
    return Rgba{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), a};
}

std::vector<Rgba> Solid(int w, int h, Rgba c) { return std::vector<Rgba>(static_cast<size_t>(w) * h, c); }

// Two frames side by side, each `frameWidth` wide.
std::vector<Rgba> Strip(int frameWidth, int h, Rgba left, Rgba right) {
    std::vector<Rgba> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 2 * frameWidth; ++x) pixels.push_back(x < frameWidth ? left : right);
    return pixels;
}

struct Picture {
    int id;
    std::string bytes;
};

const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = [] {
        std::vector<Rgba> page;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 550; ++x) page.push_back(FromRgb(PagePixel(x, y)));
        return std::vector<Picture>{
            {201, PngRgb(550, 400, page)},
            {205, PngRgba(60, 20, Strip(30, 20, FromRgb(kButtonNormal), FromRgb(kButtonHover)))},
            {208, PngRgb(26, 13, Strip(13, 13, FromRgb(kGlyphUnchecked), FromRgb(kGlyphChecked)))},
            {210, PngRgba(311, 32, Solid(311, 32, FromRgb(0x305070)))},
            {213, PngRgba(500, 15, Solid(500, 15, FromRgb(0x404040)))},
            {215, PngRgba(300, 150, Solid(300, 150, FromRgb(kBoxColour)))},
            {218, PngRgb(5, 13, Solid(5, 13, FromRgb(0x00FF00)))},
            {219, PngRgb(1, 13, Solid(1, 13, FromRgb(kBarFill)))},
            {221, PngRgb(20, 13, Solid(20, 13, FromRgb(kBarHead[0])))},
            {222, PngRgb(20, 13, Solid(20, 13, FromRgb(kBarHead[1])))},
            {223, PngRgb(20, 13, Solid(20, 13, FromRgb(kBarHead[2])))},
            {225, PngRgba(306, 93, Solid(306, 93, FromRgb(kBoxColour)))},
            {227, PngRgba(40, 20, Solid(40, 20, Rgba{255, 255, 255, 128}))},
        };
    }();
    return pictures;
}

std::vector<WinhostResource> entries = [] {
    std::vector<WinhostResource> list;
    for (const Picture& p : Pictures()) {
        auto begin = reinterpret_cast<const unsigned char*>(p.bytes.data());
        list.push_back({u"PNG", 0, nullptr, static_cast<uint16_t>(p.id), 0, begin, begin + p.bytes.size()});
    }
    return list;
}();

}  // namespace

extern "C" const WinhostResourceDirectory winhost_resources = {static_cast<uint32_t>(entries.size()), entries.data()};
