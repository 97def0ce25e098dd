// Brushes and FillRect.
#include "gdi_internal.h"

using namespace winhost::gdi;

extern "C" HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto brush = std::make_shared<BrushObject>();
    brush->log = LOGBRUSH{BS_SOLID, color & 0x00FFFFFF, 0};
    return static_cast<HBRUSH>(AddObject(brush));
}

// Fills the rectangle without its right and bottom edges.
extern "C" int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    auto dc = FindDC(hdc);
    auto brush = FindObjectAs<BrushObject>(hbrush, OBJ_BRUSH);
    if (!dc || !brush || !rect) return Fail(ERROR_INVALID_PARAMETER, 0);
    if (brush->log.lbStyle == BS_NULL) return 1;
    Painter painter(*dc);
    if (!painter.Ok()) return 0;
    painter.Fill(*rect, brush->log.lbColor);
    return 1;
}
