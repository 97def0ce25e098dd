// The cut-corner outlines of the small boxes and the finish notice, handed to their windows as
// window regions (the window owns the region afterwards). Points in a cut corner are outside the
// window: nothing is drawn there and the mouse there reaches the window below.
#pragma once

#include "win32.h"

// 300 x 150 boxes: top corners cut by 2 pixels, bottom corners by 3.
void ApplyBoxRegion(HWND window);
// 306 x 93 finish notice: every corner cut by 2 pixels.
void ApplyFinishRegion(HWND window);
