// GetDC and ReleaseDC for a program built without the window layer: every DC is the screen's. The
// window layer defines them itself, and then this file is left out of the build.
#include "gdi_internal.h"

using namespace winhost::gdi;

extern "C" HDC WINAPI GetDC(HWND) {
    auto screen = ScreenSurface();
    if (!screen) return nullptr;
    return CreateSurfaceDC(screen, POINT{0, 0}, RECT{0, 0, screen->width, screen->height});
}

extern "C" int WINAPI ReleaseDC(HWND, HDC dc) { return ReleaseSurfaceDC(dc) ? 1 : 0; }
