// The screen's device context. Until the window layer draws windows, GetDC hands out the screen
// for every window; these definitions are weak so that the window layer's take their place.
#include <mutex>
#include "gdi_internal.h"
#include "winhost/host.h"

namespace winhost::gdi {

std::shared_ptr<Surface> ScreenSurface() {
    static std::once_flag once;
    static std::shared_ptr<Surface> screen;
    std::call_once(once, [] {
        const auto& machine = winhost::Machine();
        screen = Surface::Create(machine.screenWidth, machine.screenHeight, 32, false);
    });
    return screen;
}

}  // namespace winhost::gdi

using namespace winhost::gdi;

extern "C" __attribute__((weak)) HDC WINAPI GetDC(HWND) {
    auto screen = ScreenSurface();
    if (!screen) return nullptr;
    return CreateSurfaceDC(screen, POINT{0, 0}, RECT{0, 0, screen->width, screen->height});
}

extern "C" __attribute__((weak)) int WINAPI ReleaseDC(HWND, HDC dc) { return ReleaseSurfaceDC(dc) ? 1 : 0; }
