// The smallest program of the layer with a window: one 550 x 400 popup in a flat colour, centred
// on the screen, shown at once; it runs its message loop until it is ended from outside.
#include "win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("OneWindow");
    wc.hbrBackground = ::CreateSolidBrush(RGB(40, 120, 200));
    ::RegisterClassExW(&wc);
    int x = (::GetSystemMetrics(SM_CXSCREEN) - 550) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - 400) / 2;
    ::CreateWindowExW(0, TEXT("OneWindow"), TEXT("one"), WS_POPUP | WS_VISIBLE, x, y, 550, 400, nullptr, nullptr, instance,
                      nullptr);
    MSG m;
    while (::GetMessageW(&m, nullptr, 0, 0) > 0) ::DispatchMessageW(&m);
    return 0;
}
