#include "solid_fill.h"

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    COLORREF previous = ::SetBkColor(dc, colour);
    if (previous == CLR_INVALID) return;
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, TEXT(""), 0, nullptr);
    ::SetBkColor(dc, previous);
}
