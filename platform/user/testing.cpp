// The driver tests use: input at screen points, pumping the calling thread's messages, the fake
// clock (timer.cpp) and the pixels of the screen and of windows.
#include <algorithm>
#include "user_internal.h"
#include "winhost/user_test.h"

namespace winhost::user {
void ForgetWindows();
}

namespace winhost::user::test {

void MouseMove(int x, int y) { InjectInput(InputEvent{InputEvent::Move, POINT{x, y}}); }
void MouseDown(bool right) {
    InputEvent e{InputEvent::Down};
    e.right = right;
    InjectInput(e);
}
void MouseUp(bool right) {
    InputEvent e{InputEvent::Up};
    e.right = right;
    InjectInput(e);
}
void Click(int x, int y) {
    MouseMove(x, y);
    MouseDown();
    MouseUp();
}
void KeyDown(UINT vk) {
    InputEvent e{InputEvent::KeyDown};
    e.key = vk;
    InjectInput(e);
}
void KeyUp(UINT vk) {
    InputEvent e{InputEvent::KeyUp};
    e.key = vk;
    InjectInput(e);
}
void Key(UINT vk) {
    KeyDown(vk);
    KeyUp(vk);
}
void TypeText(std::u16string_view text) {
    for (char16_t c : text) {
        InputEvent e{InputEvent::Char};
        e.key = c;
        InjectInput(e);
    }
}

int Pump() {
    int count = 0;
    MSG m;
    // Bounded, so that a window that never validates its paint cannot hang a test.
    while (count < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        ++count;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return count;
}

void Compose() { FlushComposition(); }

void ForgetScreen() { ForgetComposition(); }

std::shared_ptr<gdi::Surface> Screen() {
    FlushComposition();
    return gdi::ScreenSurface();
}

std::shared_ptr<gdi::Surface> CapturedWindow(HWND hwnd) {
    auto w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    auto root = RootOf(w);
    EnsureSurface(root);
    RECT r = RectInRoot(w);
    auto out = gdi::Surface::Create(std::max<LONG>(1, Width(r)), std::max<LONG>(1, Height(r)), 32, false);
    std::lock_guard lock(TreeLock());
    auto& s = *root->surface;
    for (LONG y = 0; y < out->height; ++y)
        for (LONG x = 0; x < out->width; ++x) {
            LONG sx = r.left + x, sy = r.top + y;
            if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) continue;
            std::copy_n(s.Row(sy) + sx * 4, 4, out->Row(y) + x * 4);
        }
    return out;
}

DWORD ScreenPixel(int x, int y) {
    auto s = Screen();
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) return CLR_INVALID;
    const unsigned char* p = s->Row(y) + x * 4;
    return (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[1]) << 8) | p[0];
}

bool WriteScreenshot(const std::string& hostPath, HWND hwnd) {
    auto s = hwnd ? CapturedWindow(hwnd) : Screen();
    return s && gdi::WritePng(*s, hostPath);
}

UINT_PTR CurrentCursorId() {
    auto v = reinterpret_cast<ULONG_PTR>(g_cursor);
    return (v & 0x7F000000u) == 0x7F000000u ? (v & 0xFFFF) : 0;
}

void Reset() {
    std::vector<HWND> mine;
    for (HWND h : TopLevelWindows()) {
        auto w = FindWindowRecord(h);
        if (w && w->threadId == GetCurrentThreadId()) mine.push_back(h);
    }
    for (HWND h : mine) DestroyWindow(h);
    ForgetWindows();
    ReleaseCapture();
    SetFocus(nullptr);
    SetActiveWindow(nullptr);
    ForgetQueues();
    UseFakeClock(false);
    MouseMove(-1000, -1000);
    ComposeAll();
}

}  // namespace winhost::user::test
