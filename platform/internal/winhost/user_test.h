// Driving the window layer from tests and tools (never used by the installer): input as a person
// would give it at points of the screen, a clock that tests move by hand, and the pixels on the
// screen or in one window.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include "gdi_host.h"
#include "winhost/user.h"

namespace winhost::user::test {

// ---- input, delivered to the queue of the thread owning the window under the point ----
// The pointer moves to (x, y) in screen coordinates.
void MouseMove(int x, int y);
// Left (or right when `right`) button pressed / released at the current pointer position.
void MouseDown(bool right = false);
void MouseUp(bool right = false);
// Move, press and release at one point.
void Click(int x, int y);
// A key pressed and released (WM_KEYDOWN/WM_KEYUP to the focus window); TranslateMessage makes a
// character of letters, digits, space, Enter, Escape, Tab and Backspace.
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void Key(UINT vk);
// Text as an input method delivers it (Chinese included): WM_IME_CHAR per UTF-16 unit to the
// focus window.
void TypeText(std::u16string_view text);

// ---- running the calling thread's messages ----
// Dispatches everything waiting in the calling thread's queue (posted, input, paint, timers that
// are due) and returns how many messages it dispatched. WM_QUIT stays in the queue.
int Pump();
// The message DispatchMessageW is handing to a window procedure on the calling thread right now
// (the innermost one), or null: a window procedure that gets exactly this message got it posted.
const MSG* DispatchingMessage();

// ---- time ----
// While the fake clock is on, timers follow only AdvanceClock, never the wall clock.
void UseFakeClock(bool on);
void AdvanceClock(DWORD milliseconds);
// The period a timer really runs at (after Windows' raising of short periods), 0 when none.
UINT TimerPeriod(HWND window, UINT_PTR id);

// ---- pixels ----
// Composes every pending change onto the screen now.
void Compose();
// Puts the screen back as a process starts with it: black, nothing composed yet.
void ForgetScreen();
// The screen surface, composed; or one window's own pixels (a top-level window's whole surface, or
// a child's rectangle of it), uncomposed.
std::shared_ptr<gdi::Surface> Screen();
std::shared_ptr<gdi::Surface> CapturedWindow(HWND window);
// Screen pixel as 0x00RRGGBB.
DWORD ScreenPixel(int x, int y);
// Writes the screen (window null) or one window as PNG. False when it cannot be written.
bool WriteScreenshot(const std::string& hostPath, HWND window = nullptr);

// The cursor shape last set (an IDC_* id as an integer), for checking hand/arrow.
UINT_PTR CurrentCursorId();

// Forgets every window, class and queue of this process (tests between cases).
void Reset();

}  // namespace winhost::user::test
