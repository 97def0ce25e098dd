// BitBlt and StretchBlt: copies between DCs, stretched by nearest pixel, and the raster operations
// that need no source.
#include <algorithm>
#include "gdi_internal.h"

using namespace winhost::gdi;

namespace {

// A rectangle with a possibly negative size made positive; `mirrored` says it was flipped. A
// negative extent counts back from the pixel at `start` itself, so (width - 1, -width) mirrors a
// whole row onto itself.
struct Span {
    int start, length;
    bool mirrored;
};

Span Normalize(int start, int length) {
    if (length < 0) return Span{start + length + 1, -length, true};
    return Span{start, length, false};
}

BOOL FillOnly(DeviceContext& dc, int x, int y, int width, int height, DWORD rop) {
    Span sx = Normalize(x, width), sy = Normalize(y, height);
    COLORREF color;
    if (rop == BLACKNESS) {
        color = RGB(0, 0, 0);
    } else if (rop == WHITENESS) {
        color = RGB(255, 255, 255);
    } else {
        if (!dc.brush || dc.brush->log.lbStyle == BS_NULL) return TRUE;
        color = dc.brush->log.lbColor;
    }
    Painter painter(dc);
    if (!painter.Ok()) return FALSE;
    painter.Fill(RECT{sx.start, sy.start, sx.start + sx.length, sy.start + sy.length}, color);
    return TRUE;
}

}  // namespace

// Only SRCCOPY reads the source; BLACKNESS, WHITENESS and PATCOPY fill. Other raster operations
// fail with ERROR_INVALID_PARAMETER.
extern "C" BOOL WINAPI StretchBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY,
                                  int srcWidth, int srcHeight, DWORD rop) {
    auto dest = FindDC(hdest);
    if (!dest) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) return FillOnly(*dest, x, y, width, height, rop);
    if (rop != SRCCOPY) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    auto src = FindDC(hsrc);
    if (!src) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
    auto surface = BlitSource(*src, *dest);
    if (!surface) return FALSE;
    Painter painter(*dest);
    if (!painter.Ok()) return FALSE;
    SourceImage source(*surface, true);
    if (!source.get()) return FALSE;

    Span dx = Normalize(x, width), dy = Normalize(y, height);
    Span sx = Normalize(srcX + src->origin.x, srcWidth), sy = Normalize(srcY + src->origin.y, srcHeight);
    bool flipX = dx.mirrored != sx.mirrored, flipY = dy.mirrored != sy.mirrored;
    if (dx.length == sx.length && dy.length == sy.length && !flipX && !flipY) {
        // An unscaled copy reads only what lies inside the source.
        int left = std::max(0, -sx.start), top = std::max(0, -sy.start);
        int right = std::min(sx.length, surface->width - sx.start);
        int bottom = std::min(sy.length, surface->height - sy.start);
        if (right <= left || bottom <= top) return TRUE;
        pixman_image_composite32(PIXMAN_OP_SRC, source.get(), nullptr, painter.Image(), sx.start + left,
                                 sy.start + top, 0, 0, painter.DeviceX(dx.start + left),
                                 painter.DeviceY(dy.start + top), right - left, bottom - top);
        return TRUE;
    }
    // Nearest pixel: the destination pixel centre maps back into the source rectangle.
    double scaleX = double(sx.length) / dx.length, scaleY = double(sy.length) / dy.length;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(flipX ? -scaleX : scaleX);
    t.matrix[0][2] = pixman_double_to_fixed(flipX ? sx.start + sx.length : sx.start);
    t.matrix[1][1] = pixman_double_to_fixed(flipY ? -scaleY : scaleY);
    t.matrix[1][2] = pixman_double_to_fixed(flipY ? sy.start + sy.length : sy.start);
    pixman_image_set_transform(source.get(), &t);
    pixman_image_set_filter(source.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, source.get(), nullptr, painter.Image(), 0, 0, 0, 0,
                             painter.DeviceX(dx.start), painter.DeviceY(dy.start), dx.length, dy.length);
    return TRUE;
}

extern "C" BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                              DWORD rop) {
    return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}
