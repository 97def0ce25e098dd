#include "mockups.h"
#include <string>
#include "face.h"
#include "resource_image.h"
#include "skin_font.h"

namespace {

constexpr COLORREF kFlatGrey = RGB(237, 237, 237);

struct Face {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    ~Face() { DeleteFace(dc, bitmap); }
};

// Copies a face into the window at the control's rectangle, keyed or opaque.
void Place(HDC window, const RECT& rc, HDC face, bool keyed) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (keyed)
        TransparentBlt(window, rc.left, rc.top, w, h, face, 0, 0, w, h, kFaceKeyColour);
    else
        BitBlt(window, rc.left, rc.top, w, h, face, 0, 0, SRCCOPY);
}

// An image control over the page background (or flat grey when `background` is empty).
void AlphaImage(HDC window, const CImage& background, const RECT& rc, int id) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    CImage picture;
    LoadResourceImage(picture, id, TEXT("PNG"));
    PremultiplyAlpha(picture, false);
    Face face;
    if (background.IsNull()) {
        BuildFlatFace(window, w, h, kFlatGrey, face.dc, face.bitmap);
        picture.AlphaBlend(face.dc, 0, 0, w, h, 0, 0, w, h);
    } else {
        BuildFaceOverBackground(window, w, h, background, POINT{rc.left, rc.top}, picture, face.dc, face.bitmap);
    }
    Place(window, rc, face.dc, false);
}

void TextButton(HDC window, const RECT& rc, const WCHAR* text, COLORREF colour, COLORREF fill, LPCWSTR faceName) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    Face face;
    BuildFlatFace(window, w, h, fill, face.dc, face.bitmap);
    HFONT font = CreateSkinFont(12, 0, faceName);
    HGDIOBJ old = SelectObject(face.dc, font);
    SetTextColor(face.dc, colour);
    TextOutW(face.dc, 0, 0, text, lstrlenW(text));
    SelectObject(face.dc, old);
    DeleteObject(font);
    Place(window, rc, face.dc, true);
}

SIZE TextInBox(HDC dc, RECT rc, const WCHAR* text, int px, int weight, COLORREF colour, UINT format) {
    HFONT font = CreateSkinFont(px, weight);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    DrawTextW(dc, text, -1, &rc, format);
    SelectObject(dc, old);
    DeleteObject(font);
    return size;
}

}  // namespace

void DrawLicenseFailure(HDC window) {
    RECT all{0, 0, 450, 300};
    HBRUSH grey = CreateSolidBrush(kFlatGrey);
    FillRect(window, &all, grey);
    DeleteObject(grey);
    CImage none;
    AlphaImage(window, none, RECT{8, 8, 28, 28}, 232);
    TextInBox(window, RECT{33, 10, 140, 25}, TEXT("Velkan网游加速器"), 12, 0, RGB(17, 156, 58), 0);
    AlphaImage(window, none, RECT{180, 92, 249, 182}, 231);
    TextInBox(window, RECT{100, 190, 250, 208}, TEXT("网络不给力，页面无法显示。"), 12, 0, RGB(113, 113, 113), 0);
    TextButton(window, RECT{254, 192, 278, 210}, TEXT("刷新"), RGB(17, 156, 58), kFlatGrey, SKIN_FONT_SONG);
    TextInBox(window, RECT{280, 190, 340, 208}, TEXT("或稍后再试"), 12, 0, RGB(113, 113, 113), 0);
}
