// The user32 subset. For now only the screen's device context; windows come with the window layer.
#pragma once

#include "wintypes.h"

extern "C" {

HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);

}  // extern "C"
