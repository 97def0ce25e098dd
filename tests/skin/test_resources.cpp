#include "test_resources.h"
#include <string>
#include "picture_bytes.h"
#include "winhost/resource_table.h"

namespace {

const std::string& Bytes(int id) {
    static const std::string strip = PngRgba(4, 2, {{255, 255, 255, 255}, {0, 0, 0, 0}, {200, 100, 50, 128}, {17, 156, 58, 255},
                                                    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}});
    static const std::string jpeg = Jpeg(8, 8, std::vector<Rgba>(64, Rgba{17, 156, 58, 255}));
    static const std::string garbage = "not a picture at all";
    static const std::string palette =
        PngPalette(3, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}}, {0, 1, 0}, false);
    if (id == kPalette) return palette;
    return id == kRgbaStrip ? strip : id == kJpegUnderPng ? jpeg : garbage;
}

WinhostResource entries[] = {
    {u"PNG", 0, nullptr, kRgbaStrip, 0, nullptr, nullptr},
    {u"PNG", 0, nullptr, kJpegUnderPng, 0, nullptr, nullptr},
    {u"PNG", 0, nullptr, kGarbage, 0, nullptr, nullptr},
    {u"PNG", 0, nullptr, kPalette, 0, nullptr, nullptr},
};

// The table points at pictures encoded when the program starts.
const bool filled = [] {
    for (auto& e : entries) {
        const std::string& b = Bytes(e.nameId);
        e.begin = reinterpret_cast<const unsigned char*>(b.data());
        e.end = e.begin + b.size();
    }
    return true;
}();

}  // namespace

extern "C" const WinhostResourceDirectory winhost_resources = {4, entries};
