// Dragging a wizard window by its background: a press that reaches the window itself (buttons
// take their own) moves the top-level window it is in. That is the window itself in a run; a
// preview moves the window that shows it instead of sliding inside it.
#pragma once

#include "window_drag.h"

template <class T>
class CRootDrag {
public:
    BEGIN_MSG_MAP(CRootDrag)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnDragButtonDown)
    END_MSG_MAP()

    LRESULT OnDragButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
        BeginBackgroundDrag(::GetAncestor(static_cast<T*>(this)->m_hWnd, GA_ROOT), lParam);
        bHandled = FALSE;
        return 0;
    }
};
