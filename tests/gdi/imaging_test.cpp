// The picture decoder: formats, depths, alpha, row order, failures.
#include <cstring>
#include "gdi_fixture.h"
#include "picture_bytes.h"

namespace {

class ImagingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ImagingStartup(&token_), IMAGING_OK); }
    void TearDown() override {
        if (bitmap_) DeleteObject(bitmap_);
        ImagingShutdown(token_);
    }
    // Decodes and describes the result.
    IMAGING_STATUS Decode(const std::string& bytes) {
        if (bitmap_) DeleteObject(bitmap_);
        bitmap_ = nullptr;
        flags_ = 0xdead;
        IMAGING_STATUS status =
            ImagingDecodeMemory(bytes.data(), static_cast<DWORD>(bytes.size()), &bitmap_, &flags_);
        if (bitmap_) GetObjectW(bitmap_, sizeof(ds_), &ds_);
        return status;
    }
    // Bytes of pixel (x, y), rows counted from the top of the bottom-up section.
    const uint8_t* Pixel(int x, int y) const {
        const auto* lowest = static_cast<const uint8_t*>(ds_.dsBm.bmBits);
        return lowest + (ds_.dsBm.bmHeight - 1 - y) * ds_.dsBm.bmWidthBytes + x * ds_.dsBm.bmBitsPixel / 8;
    }

    ULONG_PTR token_ = 0;
    HBITMAP bitmap_ = nullptr;
    DWORD flags_ = 0;
    DIBSECTION ds_{};
};

const std::vector<Rgba> kTwoByTwo = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {200, 100, 50, 255}};

}  // namespace

TEST_F(ImagingTest, RgbaPngBecomesBottomUp32BitsWithStraightAlpha) {
    ASSERT_EQ(Decode(PngRgba(2, 2, kTwoByTwo)), IMAGING_OK);
    EXPECT_EQ(flags_, IMAGING_FLAG_HAS_ALPHA);
    EXPECT_EQ(ds_.dsBm.bmBitsPixel, 32);
    EXPECT_GT(ds_.dsBmih.biHeight, 0);  // bottom-up
    const uint8_t expected[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 128}, {255, 0, 0, 0}, {50, 100, 200, 255}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(Pixel(i % 2, i / 2), expected[i], 4), 0) << "pixel " << i;
}

TEST_F(ImagingTest, RgbPngKeeps24Bits) {
    ASSERT_EQ(Decode(PngRgb(2, 2, kTwoByTwo)), IMAGING_OK);
    EXPECT_EQ(flags_, 0u);
    EXPECT_EQ(ds_.dsBm.bmBitsPixel, 24);
    EXPECT_EQ(ds_.dsBm.bmWidthBytes, 8);
    const uint8_t bottomRight[3] = {50, 100, 200};
    EXPECT_EQ(std::memcmp(Pixel(1, 1), bottomRight, 3), 0);
}

TEST_F(ImagingTest, PalettePngWithTransparentEntriesGetsAlpha) {
    std::vector<Rgba> palette = {{0, 0, 0, 0}, {255, 255, 255, 255}, {17, 156, 58, 96}};
    ASSERT_EQ(Decode(PngPalette(3, 1, palette, {0, 1, 2}, true)), IMAGING_OK);
    EXPECT_EQ(flags_, IMAGING_FLAG_HAS_ALPHA);
    EXPECT_EQ(ds_.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(Pixel(0, 0)[3], 0);
    EXPECT_EQ(Pixel(1, 0)[3], 255);
    const uint8_t translucent[4] = {58, 156, 17, 96};
    EXPECT_EQ(std::memcmp(Pixel(2, 0), translucent, 4), 0);
}

TEST_F(ImagingTest, OpaquePalettePngKeepsItsColourTable) {
    std::vector<Rgba> palette = {{10, 20, 30, 255}, {40, 50, 60, 255}};
    ASSERT_EQ(Decode(PngPalette(2, 1, palette, {1, 0}, false)), IMAGING_OK);
    EXPECT_EQ(flags_, 0u);
    EXPECT_EQ(ds_.dsBm.bmBitsPixel, 8);
    EXPECT_EQ(*Pixel(0, 0), 1);
    // Drawn, the indices show their colours.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap_);
    TestCanvas canvas(2, 1);
    BitBlt(canvas.dc(), 0, 0, 2, 1, dc, 0, 0, SRCCOPY);
    DeleteDC(dc);
    EXPECT_EQ(canvas.Rgb(0, 0), 0x28323Cu);
    EXPECT_EQ(canvas.Rgb(1, 0), 0x0A141Eu);
}

TEST_F(ImagingTest, GreyPngIsEightBitGrey) {
    ASSERT_EQ(Decode(PngGrey(2, 1, {0, 200})), IMAGING_OK);
    EXPECT_EQ(ds_.dsBm.bmBitsPixel, 8);
    EXPECT_EQ(*Pixel(1, 0), 200);
}

TEST_F(ImagingTest, JpegBecomes24Bits) {
    std::vector<Rgba> pixels(16 * 16, Rgba{17, 156, 58, 255});
    ASSERT_EQ(Decode(Jpeg(16, 16, pixels)), IMAGING_OK);
    EXPECT_EQ(flags_, 0u);
    EXPECT_EQ(ds_.dsBm.bmBitsPixel, 24);
    EXPECT_EQ(ds_.dsBm.bmWidth, 16);
    const uint8_t* p = Pixel(8, 8);
    EXPECT_TRUE(NearColour(0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0], 0xFF119C3A, 4));
}

TEST_F(ImagingTest, BmpInBothRowOrders) {
    for (bool topDown : {false, true}) {
        ASSERT_EQ(Decode(Bmp24(2, 2, kTwoByTwo, topDown)), IMAGING_OK) << topDown;
        EXPECT_EQ(ds_.dsBm.bmBitsPixel, 24);
        const uint8_t topLeft[3] = {0, 0, 255}, bottomRight[3] = {50, 100, 200};
        EXPECT_EQ(std::memcmp(Pixel(0, 0), topLeft, 3), 0) << topDown;
        EXPECT_EQ(std::memcmp(Pixel(1, 1), bottomRight, 3), 0) << topDown;
    }
}

TEST_F(ImagingTest, BadBytesLeaveNoBitmap) {
    std::string png = PngRgba(2, 2, kTwoByTwo);
    struct Case {
        std::string bytes;
        IMAGING_STATUS status;
    } cases[] = {
        {"GIF89a....", IMAGING_UNKNOWN_FORMAT},
        {png.substr(0, png.size() / 2), IMAGING_INVALID_PARAMETER},
        {Bmp24(2, 2, kTwoByTwo, false).substr(0, 60), IMAGING_INVALID_PARAMETER},
        {std::string("\xFF\xD8\xFF\xE0garbage", 11), IMAGING_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.status);
        EXPECT_EQ(bitmap_, nullptr);
    }
}

TEST(Imaging, RefusesToDecodeWhenNotStarted) {
    std::string png = PngRgba(2, 2, kTwoByTwo);
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(ImagingDecodeMemory(png.data(), static_cast<DWORD>(png.size()), &bitmap, nullptr), IMAGING_NOT_STARTED);
    EXPECT_EQ(bitmap, nullptr);
    ULONG_PTR a, b;
    ImagingStartup(&a);
    ImagingStartup(&b);
    ImagingShutdown(a);
    // Still started through the second token.
    EXPECT_EQ(ImagingDecodeMemory(png.data(), static_cast<DWORD>(png.size()), &bitmap, nullptr), IMAGING_OK);
    DeleteObject(bitmap);
    ImagingShutdown(b);
    EXPECT_EQ(ImagingDecodeMemory(png.data(), static_cast<DWORD>(png.size()), &bitmap, nullptr), IMAGING_NOT_STARTED);
}
