// Dragging a window by its background: a press that reaches the window itself (the skinned
// buttons take their own presses; image and text statics let them through) is turned into a
// caption press, and the system moves the window with the mouse.
#pragma once

#include "framework.h"

// Posts the caption press to `target` with the press's lParam.
void BeginBackgroundDrag(HWND target, LPARAM lParam);

// Mix-in for a page's map (CHAIN_MSG_MAP): the press is passed on unhandled with result 0, so
// default processing and later entries still see it.
template <class T>
class CBackgroundDrag {
public:
    BEGIN_MSG_MAP(CBackgroundDrag)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnDragButtonDown)
    END_MSG_MAP()

    LRESULT OnDragButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
        BeginBackgroundDrag(static_cast<T*>(this)->m_hWnd, lParam);
        bHandled = FALSE;
        return 0;
    }
};

// The same for a child window that moves its parent (the license viewer inside the welcome page).
template <class T>
class CParentDrag {
public:
    BEGIN_MSG_MAP(CParentDrag)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnDragButtonDown)
    END_MSG_MAP()

    LRESULT OnDragButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
        BeginBackgroundDrag(::GetParent(static_cast<T*>(this)->m_hWnd), lParam);
        bHandled = FALSE;
        return 0;
    }
};
