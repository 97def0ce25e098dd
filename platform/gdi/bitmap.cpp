// Bitmaps: device bitmaps compatible with a DC, and DIB sections whose bits the caller reads and
// writes directly.
#include "gdi_internal.h"

using namespace winhost::gdi;

// Every device of the layer has 32 bits per pixel, so a memory DC that still holds its 1 x 1 stock
// bitmap also gives a 32-bit bitmap (Windows would give a monochrome one).
extern "C" HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
    auto dc = FindDC(hdc);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, static_cast<HBITMAP>(nullptr));
    if (width < 0 || height < 0) return Fail(ERROR_INVALID_PARAMETER, static_cast<HBITMAP>(nullptr));
    // A zero size gives a 1 x 1 bitmap, as Windows hands out its stock one.
    if (width == 0 || height == 0) width = height = 1;
    auto target = dc->Target();
    int bits = target && target->bitsPerPixel == 24 ? 24 : 32;
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = Surface::Create(width, height, bits, false);
    if (!bitmap->surface) return Fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HBITMAP>(nullptr));
    return static_cast<HBITMAP>(AddObject(bitmap));
}

// 8, 24 and 32 bits per pixel, BI_RGB (and BI_BITFIELDS with the standard 32-bit masks). A
// positive height is a bottom-up DIB: the bits handed out start with the bottom row.
extern "C" HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                          DWORD) {
    if (bits) *bits = nullptr;
    if (!info || section || usage != DIB_RGB_COLORS)
        return Fail(ERROR_INVALID_PARAMETER, static_cast<HBITMAP>(nullptr));
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1)
        return Fail(ERROR_INVALID_PARAMETER, static_cast<HBITMAP>(nullptr));
    bool bitfields = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(bitfields && h.biBitCount == 32))
        return Fail(ERROR_INVALID_PARAMETER, static_cast<HBITMAP>(nullptr));
    if (bitfields) {
        const DWORD* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
        if (masks[0] != 0x00FF0000u || masks[1] != 0x0000FF00u || masks[2] != 0x000000FFu)
            return Fail(ERROR_INVALID_PARAMETER, static_cast<HBITMAP>(nullptr));
    }
    if (h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32)
        return Fail(ERROR_INVALID_PARAMETER, static_cast<HBITMAP>(nullptr));
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->dib = true;
    bitmap->header = h;
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->surface = Surface::Create(h.biWidth, height, h.biBitCount, h.biHeight > 0);
    if (!bitmap->surface) return Fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HBITMAP>(nullptr));
    bitmap->header.biSizeImage = static_cast<DWORD>(-bitmap->surface->pitch > 0 ? -bitmap->surface->pitch
                                                                                 : bitmap->surface->pitch) *
                                 height;
    if (h.biBitCount == 8) {
        DWORD used = h.biClrUsed ? h.biClrUsed : 256;
        if (used > 256) used = 256;
        bitmap->surface->colorTable.assign(256, 0);
        for (DWORD i = 0; i < used; ++i) {
            const RGBQUAD& q = info->bmiColors[i];
            bitmap->surface->colorTable[i] = (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
        }
    }
    Surface& s = *bitmap->surface;
    if (bits) *bits = s.pitch < 0 ? s.Row(s.height - 1) : s.top;
    return static_cast<HBITMAP>(AddObject(bitmap));
}
