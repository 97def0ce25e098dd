// A stand-in for a running client, for the tests of finding and shutting down the client:
//   stubborn    marked main window and marked descendant, both ignoring WM_CLOSE
//   mismarked   a main window whose marker holds another window's handle
// It runs until it is ended, at most a minute, so a failed test leaves nothing behind.
#include <string>
#include "win32.h"

namespace {

const WCHAR kMainMarker[] = TEXT("{625922BE-A44B-40a8-B944-805C674807A5}");
const WCHAR kChildMarker[] = TEXT("{FEB89833-9EB9-4240-9647-A0FA64524977}");

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    if (message == WM_TIMER) PostQuitMessage(0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, WCHAR** argv) {
    std::u16string mode = argc > 1 ? argv[1] : u"";
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = TEXT("StandInClient");
    RegisterClassExW(&wc);
    HWND main = CreateWindowExW(0, TEXT("StandInClient"), TEXT("stand-in"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    HWND child = CreateWindowExW(0, TEXT("StandInClient"), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main, nullptr,
                                 nullptr, nullptr);
    if (mode == u"stubborn") {
        SetPropW(main, kMainMarker, main);
        SetPropW(child, kChildMarker, child);
    } else if (mode == u"mismarked") {
        SetPropW(main, kMainMarker, child);
    } else {
        return 2;
    }
    SetTimer(main, 1, 60000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
