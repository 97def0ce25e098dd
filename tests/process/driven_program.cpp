// A small program for the tests that drive windows from outside (winhost click/key/type): a window
// with a button-like child and an EDIT that has the focus, at the screen point given as "X,Y" by
// its second argument (50,50 without it), and a half-transparent layered window beside it. It
// appends what it gets to the report file named by its first argument, one UTF-8 line each:
//   click X,Y      the button was clicked at X,Y of its client area
//   edit=TEXT      the EDIT's text changed
//   close          the window was asked to close; the program then ends
#include <cstdio>
#include <string>
#include "win32.h"
#include "winhost/host.h"

namespace {

std::u16string g_report;
HWND g_edit = nullptr;

void Report(const std::string& line) {
    FILE* file = _wfsopen(g_report.c_str(), TEXT("a"), _SH_DENYNO);
    if (!file) return;
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONUP)
        Report("click " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE) {
                WCHAR text[128];
                int n = GetWindowTextW(g_edit, text, 128);
                Report("edit=" + winhost::Utf16ToUtf8(std::u16string(text, n)));
            }
            return 0;
        case WM_CLOSE:
            Report("close");
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    if (__argc < 2) return 2;
    g_report = __wargv[1];
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hbrBackground = CreateSolidBrush(RGB(200, 30, 40));
    wc.lpszClassName = TEXT("DrivenWindow");
    RegisterClassExW(&wc);
    wc.lpfnWndProc = ButtonProc;
    wc.hbrBackground = CreateSolidBrush(RGB(20, 160, 60));
    wc.lpszClassName = TEXT("DrivenButton");
    RegisterClassExW(&wc);
    int x = 50, y = 50;
    if (__argc > 2) {
        const WCHAR* at = __wargv[2];
        x = _wtoi(at);
        while (*at && *at != u',') ++at;
        if (*at) y = _wtoi(at + 1);
    }
    HWND faded = CreateWindowExW(WS_EX_LAYERED, TEXT("DrivenButton"), TEXT("Faded"), WS_POPUP, x + 310, y, 50, 50,
                                 nullptr, nullptr, instance, nullptr);
    SetLayeredWindowAttributes(faded, 0, 128, LWA_ALPHA);
    ShowWindow(faded, SW_SHOWNOACTIVATE);
    HWND main = CreateWindowExW(0, TEXT("DrivenWindow"), TEXT("Driven 驱动"), WS_POPUP | WS_VISIBLE, x, y, 300, 200,
                                nullptr, nullptr, instance, nullptr);
    CreateWindowExW(0, TEXT("DrivenButton"), TEXT("OK"), WS_CHILD | WS_VISIBLE, 20, 20, 80, 30, main, nullptr, instance,
                    nullptr);
    g_edit = CreateWindowExW(0, TEXT("EDIT"), TEXT(""), WS_CHILD | WS_VISIBLE, 20, 80, 200, 24, main,
                             reinterpret_cast<HMENU>(7), instance, nullptr);
    SetFocus(g_edit);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
