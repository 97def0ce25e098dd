// The screen's DC and device capabilities.
#include "gdi_fixture.h"
#include "machine_fixture.h"

class ScreenDcTest : public MachineTest {};

TEST_F(ScreenDcTest, HasTheMachinesScreenSize) {
    WriteMachineIni("[machine]\nscreen=800x600\n");
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 600);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    BITMAP bm{};
    GetObjectW(bitmap, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // Drawing on the screen DC reaches the screen.
    SetPixel(screen, 3, 2, RGB(9, 8, 7));
    EXPECT_EQ(GetPixel(screen, 3, 2), RGB(9, 8, 7));
    EXPECT_FALSE(DeleteDC(screen));  // screen DCs are released, not deleted
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    DeleteObject(bitmap);
}
