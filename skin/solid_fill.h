// The skin's solid fill of a rectangle: an opaque empty text run in the colour, the DC's own
// background colour restored afterwards. Draws nothing when the colour cannot be set.
#pragma once

#include "win32.h"

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
