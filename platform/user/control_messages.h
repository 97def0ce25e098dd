// The messages the system's controls of this library answer alike: painting through the
// control's own Paint (WM_PAINT, and WM_PRINTCLIENT into a given DC), no separate background
// erase (the paint fills its background), and the font a dialog or program gave it.
#pragma once

#include "user_internal.h"

namespace winhost::user {

// True when `message` is one of them; `result` then holds the answer. `dataOf(hwnd)` gives the
// control's data, which keeps the font in `font`; `paint(hwnd, dc)` draws the whole control.
template <typename DataOf, typename Paint>
bool AnswerCommonControlMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DataOf dataOf, Paint paint,
                                LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            paint(hwnd, dc);
            EndPaint(hwnd, &ps);
            return true;
        }
        case WM_PRINTCLIENT:
            paint(hwnd, reinterpret_cast<HDC>(wParam));
            return true;
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_SETFONT:
            dataOf(hwnd).font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return true;
        case WM_GETFONT:
            result = reinterpret_cast<LRESULT>(dataOf(hwnd).font);
            return true;
        default:
            return false;
    }
}

}  // namespace winhost::user
