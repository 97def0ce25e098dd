// TransparentBlt: a copy, stretched by nearest pixel, that leaves out source pixels of one colour.
#include "gdi_internal.h"

using namespace winhost::gdi;

// Fails, drawing nothing, when a size is negative or the source rectangle leaves the source bitmap.
extern "C" BOOL WINAPI TransparentBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY,
                                      int srcWidth, int srcHeight, UINT transparent) {
    auto dest = FindDC(hdest);
    auto src = FindDC(hsrc);
    if (!dest || !src) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    auto surface = BlitSource(*src, *dest);
    if (!surface) return FALSE;
    int sx0 = srcX + src->origin.x, sy0 = srcY + src->origin.y;
    if (sx0 < 0 || sy0 < 0 || sx0 + srcWidth > surface->width || sy0 + srcHeight > surface->height)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
    Painter painter(*dest);
    if (!painter.Ok()) return FALSE;

    uint32_t key = (uint32_t(GetRValue(transparent)) << 16) | (uint32_t(GetGValue(transparent)) << 8) |
                   GetBValue(transparent);
    Region area(RECT{painter.DeviceX(x), painter.DeviceY(y), painter.DeviceX(x + width), painter.DeviceY(y + height)});
    area.Intersect(painter.Clip());
    Surface& target = painter.Target();
    for (const RECT& r : area.Rects()) {
        for (int py = r.top; py < r.bottom; ++py) {
            int sy = sy0 + static_cast<int>((int64_t(py - painter.DeviceY(y)) * 2 + 1) * srcHeight / (2 * height));
            for (int px = r.left; px < r.right; ++px) {
                int sx = sx0 + static_cast<int>((int64_t(px - painter.DeviceX(x)) * 2 + 1) * srcWidth / (2 * width));
                uint32_t pixel = ReadPixel(*surface, sx, sy);
                if ((pixel & 0x00FFFFFFu) == key) continue;
                WritePixel(target, px, py, pixel);
            }
        }
    }
    return TRUE;
}
