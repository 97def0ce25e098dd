#include "window_drag.h"

void BeginBackgroundDrag(HWND target, LPARAM lParam) { ::PostMessageW(target, WM_NCLBUTTONDOWN, HTCAPTION, lParam); }
