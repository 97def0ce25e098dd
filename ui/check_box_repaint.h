// A check box is painted keyed on white: its unticked face leaves whatever lies under its blank
// parts, the old tick included. After a toggle its part of the page is erased and painted again,
// the box with it, so the new face lands on fresh background.
#pragma once

#include "win32.h"

inline void RepaintCheckBox(HWND page, HWND box) {
    RECT rect{};
    if (!box || !::GetWindowRect(box, &rect)) return;
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    ::RedrawWindow(page, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
