// The pages not built yet, composed from their pictures the way their controls build faces, each
// drawn into a DC at (0,0) of the window's size.
#pragma once

#include "win32.h"

void DrawWelcomePage(HDC window);        // 550 x 400
void DrawCustomInstallPage(HDC window);  // 550 x 400
void DrawLicenseFailure(HDC window);     // 450 x 300
