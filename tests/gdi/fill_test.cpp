// FillRect, brushes, and the opaque fill of ExtTextOutW.
#include "gdi_fixture.h"

TEST(FillRect, FillsWithoutTheRightAndBottomEdges) {
    TestCanvas c(4, 4);
    c.Fill(0xFF000000);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{1, 1, 3, 3};
    EXPECT_EQ(FillRect(c.dc(), &r, brush), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(c.Rgb(x, y), inside ? 0x0A141Eu : 0u) << x << "," << y;
        }
    DeleteObject(brush);
}

TEST(FillRect, NullBrushDrawsNothingAndBadArgumentsFail) {
    TestCanvas c(2, 2);
    c.Fill(0xFF111111);
    RECT r{0, 0, 2, 2};
    EXPECT_EQ(FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
    EXPECT_EQ(c.Rgb(0, 0), 0x111111u);
    EXPECT_EQ(FillRect(c.dc(), &r, nullptr), 0);
    EXPECT_EQ(FillRect(nullptr, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
}

TEST(ExtTextOutW, OpaqueFillsTheRectangleWithTheBackgroundColour) {
    TestCanvas c(3, 3);
    c.Fill(0xFF000000);
    EXPECT_EQ(SetBkColor(c.dc(), RGB(1, 2, 3)), RGB(255, 255, 255));
    RECT r{0, 0, 2, 3};
    ASSERT_TRUE(ExtTextOutW(c.dc(), 0, 0, ETO_OPAQUE, &r, TEXT(""), 0, nullptr));
    EXPECT_EQ(c.Rgb(0, 0), 0x010203u);
    EXPECT_EQ(c.Rgb(1, 2), 0x010203u);
    EXPECT_EQ(c.Rgb(2, 0), 0u);
}

TEST(DcAttributes, SettersReturnThePreviousValueAndFailOnABadDc) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SetTextColor(dc, RGB(1, 1, 1)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
    DeleteDC(dc);
    EXPECT_EQ(SetBkColor(dc, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(SetTextColor(dc, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_FALSE(DeleteDC(dc));
}
