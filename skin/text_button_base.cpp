#include "text_button_base.h"
#include "skin_font.h"

void BuildTextButtonFace(HWND control, int width, int height, COLORREF fill, LPCWSTR fontFace, COLORREF textColour,
                         LPCWSTR text, HDC& faceDC, HBITMAP& faceBitmap) {
    HDC dc = ::GetDC(control);
    CreateFace(dc, width, height, faceDC, faceBitmap);
    FillFace(faceDC, fill);
    HFONT font = CreateSkinFont(12, 0, fontFace);
    HGDIOBJ previous = ::SelectObject(faceDC, font);
    ::SetTextColor(faceDC, textColour);
    // The DC's default opaque mode and white text cell: keyed out when the face is painted.
    ::TextOutW(faceDC, 0, 0, text, ::lstrlenW(text));
    if (previous) ::SelectObject(faceDC, previous);
    ::DeleteObject(font);
    ::ReleaseDC(control, dc);
}
