// The license page's failure look (its viewer is built elsewhere), composed from their pictures the way their controls build faces, each
// drawn into a DC at (0,0) of the window's size.
#pragma once

#include "win32.h"

void DrawLicenseFailure(HDC window);     // 450 x 300
