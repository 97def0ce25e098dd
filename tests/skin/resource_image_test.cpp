// LoadResourceImage over the test program's own resources.
#include "face.h"
#include "resource_image.h"
#include "skin_fixture.h"
#include "test_resources.h"

TEST(LoadResourceImage, DecodesAPictureResource) {
    CImage image;
    EXPECT_TRUE(LoadResourceImage(image, kRgbaStrip, TEXT("PNG")));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_TRUE(image.HasAlphaChannel());
}

TEST(LoadResourceImage, RecognisesTheFormatFromTheBytesNotTheType) {
    CImage image;
    EXPECT_TRUE(LoadResourceImage(image, kJpegUnderPng, TEXT("PNG")));
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_EQ(image.GetBPP(), 24);
}

TEST(LoadResourceImage, AMissingResourceReturnsFalseAndEmptiesTheImage) {
    CImage image;
    ASSERT_TRUE(LoadResourceImage(image, kRgbaStrip, TEXT("PNG")));
    EXPECT_FALSE(LoadResourceImage(image, kMissing, TEXT("PNG")));
    EXPECT_TRUE(image.IsNull());
    EXPECT_FALSE(LoadResourceImage(image, kRgbaStrip, TEXT("JPG")));
    EXPECT_TRUE(image.IsNull());
}

TEST(LoadResourceImage, UndecodableBytesLoadButLeaveTheImageEmpty) {
    CImage image;
    EXPECT_TRUE(LoadResourceImage(image, kGarbage, TEXT("PNG")));
    EXPECT_TRUE(image.IsNull());
}

TEST(LoadResourceImage, AFaceBuiltFromAMissingPictureShowsOnlyItsFill) {
    HDC screen = GetDC(nullptr);
    CImage image;
    LoadResourceImage(image, kMissing, TEXT("PNG"));
    HDC face = nullptr;
    HBITMAP bitmap = nullptr;
    BuildKeyedFace(screen, 2, 2, image, POINT{0, 0}, face, bitmap);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(DcRgb(face, x, y), 0xFFFFFFu);
    // Painted keyed it draws nothing at all.
    HDC target = CreateCompatibleDC(screen);
    HBITMAP targetBitmap = CreateCompatibleBitmap(screen, 2, 2);
    SelectObject(target, targetBitmap);
    BitBlt(target, 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS);
    EXPECT_TRUE(PaintFaceKeyed(target, face, 2, 2));
    EXPECT_EQ(DcRgb(target, 0, 0), 0u);
    EXPECT_EQ(DcRgb(target, 1, 1), 0u);
    DeleteFace(face, bitmap);
    DeleteDC(target);
    DeleteObject(targetBitmap);
    ReleaseDC(nullptr, screen);
}
