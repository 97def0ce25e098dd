// The skin's windows composed from their pictures the way their controls build faces, each drawn
// into a DC at (0,0) of the window's size.
#pragma once

#include "win32.h"

void DrawWelcomePage(HDC window);        // 550 x 400
void DrawCustomInstallPage(HDC window);  // 550 x 400
void DrawProgressPage(HDC window);       // 550 x 400
void DrawQuitBox(HDC window);            // 300 x 150
void DrawQuestionBox(HDC window);        // 300 x 150
void DrawNoticeBox(HDC window);          // 300 x 150
void DrawFinishNotice(HDC window);       // 306 x 93
void DrawInstalledNotice(HDC window);    // 400 x 300
void DrawLicenseFailure(HDC window);     // 450 x 300
