// Faces: filling, the kinds of face, and painting them keyed or opaque.
#include "face.h"
#include "picture_bytes.h"
#include "resource_image.h"
#include "skin_fixture.h"
#include "skin_font.h"
#include "test_resources.h"

namespace {

class FaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_ = GetDC(nullptr);
        CreateFace(screen_, 8, 4, target_, targetBitmap_);
        FillFace(target_, RGB(0, 0, 255));  // the parent's background: blue
    }
    void TearDown() override {
        DeleteFace(face_, faceBitmap_);
        DeleteFace(target_, targetBitmap_);
        ReleaseDC(nullptr, screen_);
    }

    HDC screen_ = nullptr;
    HDC target_ = nullptr, face_ = nullptr;
    HBITMAP targetBitmap_ = nullptr, faceBitmap_ = nullptr;
};

}  // namespace

TEST_F(FaceTest, FillFaceCoversTheFaceAndRestoresTheBackgroundColour) {
    CreateFace(screen_, 3, 2, face_, faceBitmap_);
    SetBkColor(face_, RGB(1, 2, 3));
    FillFace(face_, RGB(237, 237, 237));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(DcRgb(face_, x, y), 0xEDEDEDu);
    EXPECT_EQ(GetBkColor(face_), RGB(1, 2, 3));
    BITMAP bm{};
    GetObjectW(faceBitmap_, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBits, nullptr);  // a device bitmap, not a DIB
    FillFace(nullptr, RGB(0, 0, 0));  // no DC: nothing happens
}

TEST_F(FaceTest, AKeyedFaceOverWhiteLetsTheBackgroundThrough) {
    CImage strip;
    ASSERT_TRUE(LoadResourceImage(strip, kRgbaStrip, TEXT("PNG")));
    PremultiplyAlpha(strip, /*protectWhite=*/true);
    // Frame 0: opaque white, transparent / red, green.
    BuildKeyedFace(screen_, 2, 2, strip, POINT{0, 0}, face_, faceBitmap_);
    ASSERT_TRUE(PaintFaceKeyed(target_, face_, 2, 2));
    EXPECT_EQ(DcRgb(target_, 0, 0), 0xFFFFFEu);  // protected white is drawn
    EXPECT_EQ(DcRgb(target_, 1, 0), 0x0000FFu);  // transparent: the background shows
    EXPECT_EQ(DcRgb(target_, 0, 1), 0xFF0000u);
    EXPECT_EQ(DcRgb(target_, 2, 0), 0x0000FFu);  // outside the face: untouched
}

TEST_F(FaceTest, TheSecondFrameBlendsHalfTransparentPixelsWithWhite) {
    CImage strip;
    LoadResourceImage(strip, kRgbaStrip, TEXT("PNG"));
    PremultiplyAlpha(strip, true);
    BuildKeyedFace(screen_, 2, 2, strip, POINT{2, 0}, face_, faceBitmap_);
    // B 50 G 100 R 200 at alpha 128 over white.
    COLORREF half = GetPixel(face_, 0, 0);
    EXPECT_NEAR(GetRValue(half), 100 + 127, 1);
    EXPECT_NEAR(GetGValue(half), 50 + 127, 1);
    EXPECT_NEAR(GetBValue(half), 25 + 127, 1);
    EXPECT_EQ(DcRgb(face_, 1, 0), 0x119C3Au);
    EXPECT_EQ(DcRgb(face_, 1, 1), 0xFFFFFFu);  // transparent white stays the fill
}

TEST_F(FaceTest, AFrameBeyondTheStripLeavesTheFill) {
    CImage strip;
    LoadResourceImage(strip, kRgbaStrip, TEXT("PNG"));
    PremultiplyAlpha(strip, true);
    // A control 3 pixels wide: its frame 1 would start at x = 3 of a 4-pixel strip.
    BuildKeyedFace(screen_, 3, 2, strip, POINT{3, 0}, face_, faceBitmap_);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(DcRgb(face_, x, 0), 0xFFFFFFu);
    ASSERT_TRUE(PaintFaceKeyed(target_, face_, 3, 2));
    EXPECT_EQ(DcRgb(target_, 0, 0), 0x0000FFu);
}

TEST_F(FaceTest, AFaceOverTheBackgroundBlendsWithThePieceUnderTheControl) {
    CImage background, picture;
    std::vector<Rgba> bg;
    for (int i = 0; i < 8; ++i) bg.push_back(Rgba{uint8_t(i * 10), 0, 0, 255});
    LoadBytes(background, PngRgb(8, 1, bg));
    LoadBytes(picture, PngRgba(2, 1, {{0, 200, 0, 128}, {0, 0, 0, 0}}));
    PremultiplyAlpha(picture, false);
    BuildFaceOverBackground(screen_, 2, 1, background, POINT{5, 0}, picture, face_, faceBitmap_);
    // Half green over the background's red 50; no white anywhere.
    COLORREF blended = GetPixel(face_, 0, 0);
    EXPECT_NEAR(GetRValue(blended), 50 * 127 / 255, 1);
    EXPECT_NEAR(GetGValue(blended), 100, 1);
    EXPECT_EQ(GetBValue(blended), 0);
    EXPECT_EQ(DcRgb(face_, 1, 0), 0x3C0000u);  // transparent: the background's red 60
    ASSERT_TRUE(PaintFaceOpaque(target_, face_, 2, 1));
    EXPECT_EQ(DcRgb(target_, 1, 0), 0x3C0000u);
}

TEST_F(FaceTest, AFlatFaceTakesGlyphsAndText) {
    BuildFlatFace(screen_, 60, 20, RGB(17, 30, 38), face_, faceBitmap_);
    HFONT font = CreateSkinFont(12);
    HGDIOBJ old = SelectObject(face_, font);
    SetBkMode(face_, TRANSPARENT);
    SetTextColor(face_, RGB(240, 240, 240));
    TextOutW(face_, 2, 2, TEXT("生成"), 2);
    SelectObject(face_, old);
    DeleteObject(font);
    int light = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) light += (DcRgb(face_, x, y) >> 16) > 0x80;
    EXPECT_GT(light, 5);
    EXPECT_EQ(DcRgb(face_, 59, 19), 0x111E26u);
    // Painted opaque, the flat colour covers the parent.
    PaintFaceOpaque(target_, face_, 8, 4);
    EXPECT_EQ(DcRgb(target_, 7, 3), 0x111E26u);
}

TEST_F(FaceTest, ABackgroundFaceHasThePicturesSize) {
    CImage picture;
    LoadBytes(picture, PngRgb(3, 2, std::vector<Rgba>(6, Rgba{9, 8, 7, 255})));
    BuildBackgroundFace(screen_, picture, face_, faceBitmap_);
    BITMAP bm{};
    GetObjectW(faceBitmap_, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(DcRgb(face_, 2, 1), 0x090807u);
}

TEST(SkinFont, IsMadeAsTheSkinAsksWithANegativeHeight) {
    struct Case {
        int height, weight;
        LPCWSTR face;
    } cases[] = {{12, 0, SKIN_FONT_YAHEI}, {12, FW_BOLD, SKIN_FONT_YAHEI}, {12, 0, SKIN_FONT_SONG}, {30, 0, SKIN_FONT_YAHEI}};
    for (const auto& c : cases) {
        HFONT font = CreateSkinFont(c.height, c.weight, c.face);
        LOGFONTW lf{};
        ASSERT_EQ(GetObjectW(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
        EXPECT_EQ(lf.lfHeight, -c.height);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfCharSet, 0);
        EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(c.face));
        DeleteObject(font);
    }
}
