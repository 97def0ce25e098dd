// Placing the wizard's windows.
#pragma once

#include "win32.h"

// Centres a window that is not yet shown on the work area of its monitor, whatever its owner.
void CenterWithoutOwner(HWND window);
