#include "user_fixture.h"
#include <algorithm>

std::vector<Seen> WindowTest::seen_;
LRESULT (*WindowTest::override_)(HWND, UINT, WPARAM, LPARAM, bool&) = nullptr;

namespace {

// Messages whose order the tests pin; the rest (hit tests, cursor, paint) would only add noise.
bool Interesting(UINT m) {
    switch (m) {
        case WM_GETMINMAXINFO: case WM_NCCREATE: case WM_NCCALCSIZE: case WM_CREATE: case WM_SIZE: case WM_MOVE:
        case WM_SHOWWINDOW: case WM_WINDOWPOSCHANGING: case WM_WINDOWPOSCHANGED: case WM_DESTROY:
        case WM_NCDESTROY: case WM_PARENTNOTIFY: case WM_ACTIVATE: case WM_NCACTIVATE: case WM_SETFOCUS:
        case WM_KILLFOCUS: case WM_TIMER: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_MOUSEMOVE:
        case WM_MOUSEHOVER: case WM_MOUSELEAVE: case WM_NCLBUTTONDOWN: case WM_COMMAND: case WM_APP:
        case WM_LBUTTONDBLCLK: case WM_ENABLE:
            return true;
    }
    return false;
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT m, WPARAM wp, LPARAM lp) {
    if (Interesting(m)) WindowTest::seen_.push_back(Seen{hwnd, m, wp});
    if (WindowTest::override_) {
        bool handled = false;
        LRESULT r = WindowTest::override_(hwnd, m, wp, lp, handled);
        if (handled) return r;
    }
    return DefWindowProcW(hwnd, m, wp, lp);
}

}  // namespace

void WindowTest::SetUp() {
    setenv("WINHOST_DISPLAY", "headless", 1);
    MachineTest::SetUp();
    ut::Reset();
    seen_.clear();
    override_ = nullptr;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = TEXT("Recorder");
    wc.style = CS_DBLCLKS;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
    RegisterClassExW(&wc);
}

void WindowTest::TearDown() {
    ut::Reset();
    UnregisterClassW(TEXT("Recorder"), nullptr);
    override_ = nullptr;
    MachineTest::TearDown();
}

HWND WindowTest::MakeWindow(DWORD style, DWORD exStyle, RECT r, HWND parent, int id) {
    return CreateWindowExW(exStyle, TEXT("Recorder"), TEXT("w"), style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
}

std::vector<UINT> WindowTest::Messages(HWND hwnd) {
    std::vector<UINT> out;
    for (auto& s : seen_)
        if (s.hwnd == hwnd) out.push_back(s.message);
    return out;
}

void WindowTest::Clear() { seen_.clear(); }
