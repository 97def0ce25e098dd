// The percentage digits and the progress bar, read back from the screen; the image statics over
// the page background or flat grey.
#include "alpha_image.h"
#include "control_pictures.h"
#include "normal_image.h"
#include "percent_static.h"
#include "progress_bar.h"
#include "skin_window_fixture.h"
#include "winhost/user_test.h"

namespace {

namespace test = winhost::user::test;

constexpr int kPageX = 100, kPageY = 100;
constexpr RECT kPercent{20, 265, 80, 305};  // 60 x 40, where the progress page shows it

// Leftmost column of the control that differs from the page background under it, or -1.
int FirstInkColumn() {
    for (int x = 0; x < kPercent.right - kPercent.left; ++x)
        for (int y = 0; y < kPercent.bottom - kPercent.top; ++y) {
            int px = kPercent.left + x, py = kPercent.top + y;
            if (ScreenRgb(kPageX + px, kPageY + py) != PagePixel(px, py)) return x;
        }
    return -1;
}

using PercentTest = SkinWindowTest;

TEST_F(PercentTest, DigitsStartAt40Or20Or0AndNoOldDigitsRemain) {
    CTestPageBase page;
    ASSERT_NE(page.CreatePage(kPageX, kPageY), nullptr);
    CPercentStatic percent;
    ASSERT_NE(percent.Create(page, kPercent, TEXT("percent"), WS_CHILD | WS_VISIBLE, 0, 1001), nullptr);
    percent.SetPercent(0);
    RunMessages();
    // Widest first, so every later value must wipe what came before.
    struct Case {
        int value;
        int x;
        const char16_t* text;
    } cases[] = {{100, 0, u"100"}, {42, 20, u"42"}, {5, 40, u"5"}, {100, 0, u"100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        percent.SetPercent(c.value);
        EXPECT_EQ(std::u16string(percent.m_szText), c.text);
        int first = FirstInkColumn();
        // The digits' own left bearing is a pixel or two at this size.
        EXPECT_GE(first, c.x);
        EXPECT_LE(first, c.x + 4);
    }
}

TEST_F(PercentTest, AValueTooLongForTheTextIsRefused) {
    CTestPageBase page;
    ASSERT_NE(page.CreatePage(kPageX, kPageY), nullptr);
    CPercentStatic percent;
    ASSERT_NE(percent.Create(page, kPercent, TEXT("percent"), WS_CHILD | WS_VISIBLE, 0, 1001), nullptr);
    percent.SetPercent(42);
    uint32_t before = ScreenRgb(kPageX + kPercent.left + 25, kPageY + kPercent.top + 20);
    percent.SetPercent(1234567);  // seven characters: fits
    EXPECT_EQ(std::u16string(percent.m_szText), u"1234567");
    percent.SetPercent(42);
    percent.SetPercent(12345678);  // eight: refused
    percent.SetPercent(-1234567);  // eight with the sign: refused
    EXPECT_EQ(std::u16string(percent.m_szText), u"42");
    EXPECT_EQ(ScreenRgb(kPageX + kPercent.left + 25, kPageY + kPercent.top + 20), before);
}

class CProgressPage : public CTestPageBase {
public:
    CProgressBar bar;
};

using ProgressBarTest = SkinWindowTest;

TEST_F(ProgressBarTest, FillAndHeadAtHeadPositions) {
    struct Case {
        int headX;
        int frame;
        int fillEnd;   // fill covers 31 .. fillEnd - 1
        int headEnd;   // head covers fillEnd .. headEnd - 1 (none when equal)
    } cases[] = {
        {31, 1, 31, 51},
        {200, 2, 200, 220},
        {500, 0, 500, 520},
        {501, 1, 521, 521},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headX);
        CProgressPage page;
        ASSERT_NE(page.CreatePage(kPageX, kPageY), nullptr);
        page.bar.Build(page);
        EXPECT_EQ(page.bar.m_nBarFrame, 1);
        EXPECT_EQ(page.bar.m_nBarHeadX, 31);
        page.bar.m_nBarHeadX = c.headX;
        page.bar.m_nBarFrame = c.frame;
        page.bar.DrawProgressBar();
        for (int y : {341, 347, 353}) {
            EXPECT_EQ(ScreenRgb(kPageX + 30, kPageY + y), PagePixel(30, y));
            for (int x = 31; x < 540; ++x) {
                uint32_t expected = x < c.fillEnd ? kBarFill : x < c.headEnd ? kBarHead[c.frame] : PagePixel(x, y);
                ASSERT_EQ(ScreenRgb(kPageX + x, kPageY + y), expected) << x << "," << y;
            }
        }
        EXPECT_EQ(ScreenRgb(kPageX + 100, kPageY + 340), PagePixel(100, 340));  // nothing above the bar
        EXPECT_EQ(ScreenRgb(kPageX + 100, kPageY + 354), PagePixel(100, 354));  // nor below
        page.DestroyWindow();
    }
}

using ImageStaticTest = SkinWindowTest;

TEST_F(ImageStaticTest, AlphaImageBlendsOverItsBackgroundPieceOrFlatGrey) {
    CTestPageBase page;
    ASSERT_NE(page.CreatePage(kPageX, kPageY), nullptr);
    CAlphaImage overPage, flat;
    CNormalImage keyed;
    RECT a{155, 97, 195, 117}, b{300, 97, 340, 117}, k{400, 97, 440, 117};
    ASSERT_NE(overPage.Create(page, a, TEXT("NOTICE"), WS_CHILD | WS_VISIBLE, 0, 1000, 227), nullptr);
    ASSERT_NE(flat.Create(page, b, TEXT("237237237"), WS_CHILD | WS_VISIBLE, 0, 1000, 227), nullptr);
    ASSERT_NE(keyed.Create(page, k, TEXT("keyed"), WS_CHILD | WS_VISIBLE, 0, 1000, 205), nullptr);
    RunMessages();
    EXPECT_EQ(flat.m_bFlat, 1);
    EXPECT_TRUE(flat.m_bkImage.IsNull());  // never decoded
    EXPECT_EQ(overPage.m_bFlat, 0);
    // White at alpha 128 over a pixel p: p * 127 / 255 + 128, channel by channel, give or take one.
    auto blend = [](uint32_t p, int shift) {
        int c = static_cast<int>((p >> shift) & 0xFF);
        return c * 127 / 255 + 128;
    };
    struct Probe {
        RECT rect;
        int dx, dy;
        uint32_t under;
    } probes[] = {
        {a, 5, 5, PagePixel(160, 102)},
        {a, 30, 15, PagePixel(185, 112)},
        {b, 5, 5, 0xEDEDED},
    };
    for (const Probe& p : probes) {
        uint32_t got = ScreenRgb(kPageX + p.rect.left + p.dx, kPageY + p.rect.top + p.dy);
        for (int shift : {0, 8, 16}) {
            int expected = blend(p.under, shift);
            int channel = static_cast<int>((got >> shift) & 0xFF);
            EXPECT_NEAR(channel, expected, 1) << std::hex << got << " over " << p.under;
        }
    }
    // The keyed image shows its picture's first frame where it is opaque.
    EXPECT_EQ(ScreenRgb(kPageX + 405, kPageY + 100), kButtonNormal);
}

}  // namespace
