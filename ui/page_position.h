// Where the welcome page reappears when the user goes back from the custom-install page: that
// page's top-left corner travels in the lParam of the posted WM_SHOWWINDOW, x in the high and y in
// the low 16 bits, each as a signed 16-bit value so that a page dragged above or left of the
// screen comes back with its negative coordinate intact.
#pragma once

#include "win32.h"
#ifdef _WIN32
#include <windowsx.h>  // GET_X_LPARAM, GET_Y_LPARAM (the layer declares them with the rest)
#endif

// The wParam of the WM_SHOWWINDOW the back button posts.
constexpr WPARAM SHOW_FROM_CUSTOM_PAGE = 50000;

inline LPARAM PackPagePosition(int x, int y) { return MAKELPARAM(y, x); }
inline POINT UnpackPagePosition(LPARAM packed) { return POINT{GET_Y_LPARAM(packed), GET_X_LPARAM(packed)}; }

// `at` moved as little as needed for a window of `size` to lie inside the work area of the
// monitor nearest to it (its left and top edges win when it is larger than the work area).
POINT KeepOnWorkArea(POINT at, SIZE size);
