#include "skin_control.h"
#include "face.h"

void PostClickNotification(HWND control, int ctrlId) {
    ::PostMessageA(::GetParent(control), WM_LBUTTONUP, 0, static_cast<LPARAM>(ctrlId));
}

void ShowHandCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_HAND)); }

void PaintControlFace(HWND control, PAINTSTRUCT& paint, HDC faceDC, int width, int height, bool keyed) {
    ::BeginPaint(control, &paint);
    // The window DC, not the paint DC: the routine also runs outside WM_PAINT to show a new face
    // at once, when the paint DC would clip everything away.
    HDC dc = ::GetDC(control);
    if (dc && faceDC) {
        if (keyed)
            PaintFaceKeyed(dc, faceDC, width, height);
        else
            PaintFaceOpaque(dc, faceDC, width, height);
    }
    if (dc) ::ReleaseDC(control, dc);
    ::EndPaint(control, &paint);
}
