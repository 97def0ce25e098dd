#include "window_placement.h"

#include "window_centring.h"

// The skin's centring forgets a window to centre over while that window is hidden; a window in
// its WM_INITDIALOG is, so centring over itself centres on the work area.
void CenterWithoutOwner(HWND window) { CenterSkinWindow(window, window); }
