// The smallest program of the layer with a window: one 550 x 400 popup in a flat colour, centred
// on the screen; it runs its message loop until it is ended from outside.
// Plain, the window is shown at once. With --fade it appears the way the installer's pages must:
// layered, invisible until a 1 ms timer (raised to the system's minimum) sets its alpha, in steps
// of 15 from 0 to 255, one step per tick.
#include "win32.h"

namespace {

constexpr UINT_PTR kFadeTimer = 1;
constexpr int kFadeSteps = 18;
int g_fadeStep = 0;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kFadeTimer) {
        ::SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(15 * g_fadeStep), LWA_ALPHA);
        if (++g_fadeStep >= kFadeSteps) ::KillTimer(window, kFadeTimer);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    bool fade = commandLine && ::lstrcmpW(commandLine, TEXT("--fade")) == 0;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("OneWindow");
    wc.hbrBackground = ::CreateSolidBrush(RGB(40, 120, 200));
    ::RegisterClassExW(&wc);
    int x = (::GetSystemMetrics(SM_CXSCREEN) - 550) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - 400) / 2;
    HWND window = ::CreateWindowExW(fade ? WS_EX_LAYERED : 0, TEXT("OneWindow"), TEXT("one"), WS_POPUP, x, y, 550, 400,
                                    nullptr, nullptr, instance, nullptr);
    if (fade) {
        ::SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA);
        ::SetTimer(window, kFadeTimer, 1, nullptr);
    }
    ::ShowWindow(window, SW_SHOW);
    MSG m;
    while (::GetMessageW(&m, nullptr, 0, 0) > 0) ::DispatchMessageW(&m);
    return 0;
}
