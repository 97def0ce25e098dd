#include "gdi_fixture.h"
#include <cstdlib>
#include <cstring>

TestCanvas::TestCanvas(int width, int height, int bits, bool bottomUp)
    : width_(width), height_(height), bits_per_pixel_(bits), bottom_up_(bottomUp) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits_out = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_out, nullptr, 0);
    bits_ = static_cast<uint8_t*>(bits_out);
    stride_ = ((width * bits + 31) / 32) * 4;
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
}

TestCanvas::~TestCanvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

uint8_t* TestCanvas::Row(int y) const { return bits_ + (bottom_up_ ? height_ - 1 - y : y) * stride_; }

uint32_t TestCanvas::At(int x, int y) const {
    const uint8_t* p = Row(y) + x * (bits_per_pixel_ / 8);
    if (bits_per_pixel_ == 24) return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void TestCanvas::Set(int x, int y, uint32_t argb) {
    uint8_t* p = Row(y) + x * (bits_per_pixel_ / 8);
    if (bits_per_pixel_ == 24) {
        p[0] = argb & 0xFF;
        p[1] = (argb >> 8) & 0xFF;
        p[2] = (argb >> 16) & 0xFF;
    } else {
        std::memcpy(p, &argb, 4);
    }
}

void TestCanvas::Fill(uint32_t argb) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) Set(x, y, argb);
}

::testing::AssertionResult NearColour(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}
