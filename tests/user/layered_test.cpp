// Layered windows show nothing until their first alpha; composition follows alpha and regions.
#include <fstream>
#include "user_fixture.h"

TEST_F(WindowTest, ALayeredWindowIsInvisibleUntilItsFirstAlpha) {
    DWORD desktop = ut::ScreenPixel(150, 150);
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, RECT{100, 100, 650, 500});
    ut::Pump();
    EXPECT_EQ(ut::ScreenPixel(150, 150), desktop);
    EXPECT_NE(WindowFromPoint(POINT{150, 150}), w);
    BYTE alpha = 1;
    EXPECT_FALSE(GetLayeredWindowAttributes(w, nullptr, &alpha, nullptr));
    SetLayeredWindowAttributes(w, 0, 255, LWA_ALPHA);
    EXPECT_EQ(ut::ScreenPixel(150, 150), 0xFF0000u);  // the class brush, red
    SetLayeredWindowAttributes(w, 0, 0, LWA_ALPHA);
    EXPECT_EQ(ut::ScreenPixel(150, 150), desktop);
    SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA);
    DWORD half = ut::ScreenPixel(150, 150);
    EXPECT_GT(half >> 16, 0x70u);
    EXPECT_LT(half >> 16, 0x90u);
    ASSERT_TRUE(GetLayeredWindowAttributes(w, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 128);
}

TEST_F(WindowTest, CutCornersShowTheDesktopAndAScreenshotIsWritten) {
    DWORD desktop = ut::ScreenPixel(100, 100);
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 400, 250});
    POINT octagon[] = {{0, 2}, {2, 0}, {298, 0}, {300, 2}, {300, 147}, {297, 150}, {3, 150}, {0, 147}};
    SetWindowRgn(w, CreatePolygonRgn(octagon, 8, WINDING), TRUE);
    ut::Pump();
    EXPECT_EQ(ut::ScreenPixel(100, 100), desktop);
    EXPECT_EQ(ut::ScreenPixel(399, 249), desktop);
    EXPECT_EQ(ut::ScreenPixel(110, 110), 0xFF0000u);
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(w, copy), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(copy, 0, 0));
    DeleteObject(copy);
    std::string path = root_ + "/shot.png";
    ASSERT_TRUE(ut::WriteScreenshot(path, w));
    std::ifstream f(path, std::ios::binary);
    char sig[4] = {};
    f.read(sig, 4);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}
