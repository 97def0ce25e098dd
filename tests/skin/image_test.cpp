// The image class: layout of the decoded bitmap, replacing and releasing it, draws, and the
// decoder's lifetime.
#include "picture_bytes.h"
#include "skin_fixture.h"

namespace {

const std::vector<Rgba> kPixels = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}};

class Canvas {
public:
    Canvas(int w, int h) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        SelectObject(dc_, bitmap_);
        RECT all{0, 0, w, h};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
};

}  // namespace

TEST(Image, HoldsTheTopRowWithANegativePitch) {
    CImage image;
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(image.GetWidth(), 0);
    LoadBytes(image, PngRgba(2, 2, kPixels));
    EXPECT_FALSE(image.IsNull());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetBPP(), 32);
    EXPECT_EQ(image.GetPitch(), -8);
    EXPECT_TRUE(image.HasAlphaChannel());
    EXPECT_EQ(ImagePixel(image, 0, 0), 0xFFFF0000u);  // top-left red
    EXPECT_EQ(ImagePixel(image, 0, 1), 0xFF0000FFu);  // bottom-left blue
}

TEST(Image, LoadingReplacesAndAFailedLoadLeavesItEmpty) {
    CImage image;
    LoadBytes(image, PngRgba(2, 2, kPixels));
    LoadBytes(image, PngRgb(3, 1, {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}}));
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetBPP(), 24);
    EXPECT_FALSE(image.HasAlphaChannel());
    EXPECT_FALSE(image.LoadFromMemory("junk", 4));
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetBits(), nullptr);
}

TEST(Image, AnEmptyImageDrawsNothing) {
    CImage image;
    Canvas canvas(2, 2);
    EXPECT_FALSE(image.AlphaBlend(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2));
    EXPECT_FALSE(image.BitBlt(canvas.dc(), 0, 0, 2, 2, 0, 0));
    EXPECT_FALSE(image.Draw(canvas.dc(), 0, 0));
    EXPECT_EQ(DcRgb(canvas.dc(), 0, 0), 0xFFFFFFu);
}

TEST(Image, DrawBlendsWithAlphaAndCopiesWithout) {
    Canvas canvas(4, 2);
    CImage alpha, opaque;
    LoadBytes(alpha, PngRgba(2, 2, kPixels));
    LoadBytes(opaque, Bmp24(2, 2, kPixels, false));
    ASSERT_TRUE(alpha.Draw(canvas.dc(), 0, 0));
    ASSERT_TRUE(opaque.Draw(canvas.dc(), 2, 0));
    EXPECT_EQ(DcRgb(canvas.dc(), 0, 0), 0xFF0000u);
    EXPECT_EQ(DcRgb(canvas.dc(), 1, 1), 0xFFFFFFu);  // transparent: the canvas shows
    EXPECT_EQ(DcRgb(canvas.dc(), 2, 0), 0xFF0000u);
    EXPECT_EQ(DcRgb(canvas.dc(), 3, 1), 0x000000u);  // no alpha: copied black
}

TEST(Image, CopyDrawTakesAPieceAtASourcePoint) {
    Canvas canvas(1, 1);
    CImage image;
    LoadBytes(image, PngRgb(2, 2, kPixels));
    ASSERT_TRUE(image.BitBlt(canvas.dc(), 0, 0, 1, 1, 1, 0, SRCCOPY));
    EXPECT_EQ(DcRgb(canvas.dc(), 0, 0), 0x00FF00u);
}

TEST(Image, TheDecoderRunsFromTheFirstDecodeUntilTheLastImageGoes) {
    std::string png = PngRgba(2, 2, kPixels);
    auto decoderRunning = [&] {
        HBITMAP bitmap = nullptr;
        IMAGING_STATUS status = ImagingDecodeMemory(png.data(), static_cast<DWORD>(png.size()), &bitmap, nullptr);
        if (bitmap) DeleteObject(bitmap);
        return status == IMAGING_OK;
    };
    EXPECT_EQ(CImage::LiveCount(), 0);
    {
        CImage first;
        EXPECT_FALSE(decoderRunning());  // not before the first decode
        LoadBytes(first, png);
        EXPECT_TRUE(decoderRunning());
        {
            CImage second;
            EXPECT_EQ(CImage::LiveCount(), 2);
        }
        EXPECT_TRUE(decoderRunning());  // one image still lives
    }
    EXPECT_EQ(CImage::LiveCount(), 0);
    EXPECT_FALSE(decoderRunning());
    CImage again;
    LoadBytes(again, png);  // starts once more
    EXPECT_FALSE(again.IsNull());
}
