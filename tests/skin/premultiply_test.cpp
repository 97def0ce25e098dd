// PremultiplyAlpha on decoded pictures.
#include "picture_bytes.h"
#include "resource_image.h"
#include "skin_fixture.h"

TEST(PremultiplyAlpha, MultipliesColoursByAlphaTruncating) {
    struct Case {
        Rgba straight;
        bool protectWhite;
        uint32_t expected;  // 0xAARRGGBB
    } cases[] = {
        {{50, 100, 200, 128}, false, 0x80193264},   // B 200 G 100 R 50 A 128 -> 100, 50, 25
        {{50, 100, 200, 128}, true, 0x80193264},
        {{255, 255, 255, 255}, true, 0xFFFFFFFE},   // opaque white: B becomes 254
        {{255, 255, 255, 255}, false, 0xFFFFFFFF},
        {{255, 255, 255, 0}, true, 0x00000000},     // transparent white is black, not protected
        {{255, 255, 255, 254}, true, 0xFEFEFEFE},   // near-opaque white is no longer white
        {{17, 156, 58, 255}, true, 0xFF119C3A},     // opaque colours stay
        {{1, 2, 3, 1}, false, 0x01000000},
    };
    for (const auto& c : cases) {
        CImage image;
        LoadBytes(image, PngRgba(1, 1, {c.straight}));
        ASSERT_TRUE(image.HasAlphaChannel());
        PremultiplyAlpha(image, c.protectWhite);
        EXPECT_EQ(ImagePixel(image, 0, 0), c.expected)
            << std::hex << int(c.straight.r) << " " << int(c.straight.a) << " protect " << c.protectWhite;
    }
}

TEST(PremultiplyAlpha, ReachesEveryPixelOfAWideImage) {
    std::vector<Rgba> pixels;
    for (int i = 0; i < 15; ++i) pixels.push_back(Rgba{200, 200, 200, 0});
    CImage image;
    LoadBytes(image, PngRgba(5, 3, pixels));
    PremultiplyAlpha(image, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(ImagePixel(image, x, y), 0u) << x << "," << y;
}

TEST(PremultiplyAlpha, LeavesImagesWithoutAlphaAlone) {
    const std::vector<Rgba> white(4, Rgba{255, 255, 255, 255});
    struct Case {
        const char* name;
        std::string bytes;
        int bpp;
    } cases[] = {
        {"24-bit PNG", PngRgb(2, 2, white), 24},
        {"8-bit palette PNG", PngPalette(2, 2, {{255, 255, 255, 255}}, {0, 0, 0, 0}, false), 8},
        {"JPEG", Jpeg(2, 2, white), 24},
        {"BMP", Bmp24(2, 2, white, false), 24},
    };
    for (const auto& c : cases) {
        CImage image;
        LoadBytes(image, c.bytes);
        EXPECT_EQ(image.GetBPP(), c.bpp) << c.name;
        EXPECT_FALSE(image.HasAlphaChannel()) << c.name;
        uint32_t first = ImagePixel(image, 0, 0);
        PremultiplyAlpha(image, true);
        EXPECT_EQ(ImagePixel(image, 0, 0), first) << c.name;
        EXPECT_EQ(ImagePixel(image, 1, 1), ImagePixel(image, 0, 0)) << c.name;
    }
}

TEST(PremultiplyAlpha, AnEmptyImageIsLeftEmpty) {
    CImage image;
    PremultiplyAlpha(image, true);
    EXPECT_TRUE(image.IsNull());
}
