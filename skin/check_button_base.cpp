#include "check_button_base.h"
#include "face.h"
#include "resource_image.h"
#include "skin_font.h"

namespace {

constexpr int kGlyphPicture = 208;  // 26 x 13: unchecked and checked glyphs side by side
constexpr int kGlyphSize = 13;
constexpr int kLabelX = 17;

}  // namespace

void BuildCheckFaces(HWND control, int width, int height, COLORREF fill, int glyphTop, bool darkLabel,
                     LPCWSTR label, HDC (&faceDC)[2], HBITMAP (&faceBitmap)[2]) {
    HDC dc = ::GetDC(control);
    for (int k = 0; k < 2; ++k) {
        CreateFace(dc, width, height, faceDC[k], faceBitmap[k]);
        FillFace(faceDC[k], fill);
    }
    CImage glyphs;
    LoadResourceImage(glyphs, kGlyphPicture, TEXT("PNG"));
    if (!glyphs.IsNull()) {
        for (int k = 0; k < 2; ++k)
            glyphs.AlphaBlend(faceDC[k], 0, glyphTop, kGlyphSize, kGlyphSize, k * kGlyphSize, 0, kGlyphSize, kGlyphSize);
    }
    HFONT font = CreateSkinFont(12);
    HGDIOBJ previous[2] = {};
    for (int k = 0; k < 2; ++k) {
        previous[k] = ::SelectObject(faceDC[k], font);
        if (darkLabel) {
            ::SetBkMode(faceDC[k], TRANSPARENT);
            ::SetTextColor(faceDC[k], RGB(240, 240, 240));
        }
        ::TextOutW(faceDC[k], kLabelX, 0, label, ::lstrlenW(label));
    }
    ::ReleaseDC(control, dc);
    // A font still selected into a DC cannot be deleted: hand the faces their old font back first.
    for (int k = 0; k < 2; ++k)
        if (previous[k]) ::SelectObject(faceDC[k], previous[k]);
    ::DeleteObject(font);
}
