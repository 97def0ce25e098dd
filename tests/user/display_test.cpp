// The displays: a program run headless never loads SDL2 (with it came some fifty libraries that
// every program paid for at its start).
#include <fstream>
#include <string>
#include "user_fixture.h"

TEST_F(WindowTest, AHeadlessProgramWithAWindowOnScreenHasNotLoadedSdl) {
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, RECT{10, 10, 110, 60});
    ut::Pump();
    ASSERT_EQ(ut::ScreenPixel(20, 20), 0xFF0000u);  // composed and presented
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) EXPECT_EQ(line.find("libSDL2"), std::string::npos) << line;
    DestroyWindow(w);
}
