// Layered windows and window regions. A layered window shows nothing (and takes no input) until
// its attributes are first set; a window region clips both what shows and where the mouse hits.
#include "user_internal.h"

using namespace winhost::user;

extern "C" BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    auto w = FindWindowRecord(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(w->exStyle & WS_EX_LAYERED) || (w->style & WS_CHILD)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard lock(TreeLock());
        w->layeredSet = true;
        w->alpha = alpha;
        w->colorKey = key;
        w->layeredFlags = flags;
    }
    DamageWindow(w);
    PublishWindows();
    return TRUE;
}

extern "C" BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    auto w = FindWindowRecord(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED) || !w->layeredSet) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(TreeLock());
    if (key) *key = w->colorKey;
    if (alpha) *alpha = w->alpha;
    if (flags) *flags = w->layeredFlags;
    return TRUE;
}

// Copies the source picture into the window and shows it with the given constant alpha.
extern "C" BOOL WINAPI UpdateLayeredWindow(HWND hwnd, HDC, POINT* position, SIZE* size, HDC sourceDC,
                                           POINT* sourcePosition, COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    auto w = FindWindowRecord(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
    if (position || size) {
        RECT r = w->rect;
        SetWindowPos(hwnd, nullptr, position ? position->x : r.left, position ? position->y : r.top,
                     size ? size->cx : Width(r), size ? size->cy : Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (sourceDC) {
        HDC dc = GetDC(hwnd);
        RECT c;
        GetClientRect(hwnd, &c);
        BitBlt(dc, 0, 0, c.right, c.bottom, sourceDC, sourcePosition ? sourcePosition->x : 0,
               sourcePosition ? sourcePosition->y : 0, SRCCOPY);
        ReleaseDC(hwnd, dc);
    }
    DWORD lwa = 0;
    if (flags & ULW_COLORKEY) lwa |= LWA_COLORKEY;
    if ((flags & ULW_ALPHA) && blend) lwa |= LWA_ALPHA;
    return SetLayeredWindowAttributes(hwnd, key, blend ? blend->SourceConstantAlpha : 255, lwa);
}

extern "C" int WINAPI SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    auto w = FindWindowRecord(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::optional<Region> shape;
    if (region) {
        shape = winhost::gdi::RegionOfHandle(region);
        if (!shape) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The system owns the region from now on.
        DeleteObject(region);
    }
    RECT before = ScreenRect(w);
    {
        std::lock_guard lock(TreeLock());
        w->region = shape;
    }
    if (IsVisibleChain(w)) DamageScreen(before);
    if (redraw) InvalidateWindow(w, nullptr, true, true);
    return 1;
}

extern "C" int WINAPI GetWindowRgn(HWND hwnd, HRGN region) {
    auto w = FindWindowRecord(hwnd);
    if (!w || !winhost::gdi::RegionOfHandle(region) || !w->region) return ERROR;
    Region shape;
    {
        std::lock_guard lock(TreeLock());
        shape = *w->region;
    }
    winhost::gdi::SetRegionOfHandle(region, shape);
    return shape.Complexity();
}
