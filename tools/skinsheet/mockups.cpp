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

// A picture button showing frame `state` (0 normal, 1 hover).
void PngButton(HDC window, const RECT& rc, int id, int state) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    CImage strip;
    LoadResourceImage(strip, id, TEXT("PNG"));
    PremultiplyAlpha(strip, true);
    Face face;
    BuildKeyedFace(window, w, h, strip, POINT{state * w, 0}, face.dc, face.bitmap);
    Place(window, rc, face.dc, true);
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

// A check box: the light kind on white keyed, or the dark kind on the notice's colour.
void CheckButton(HDC window, const RECT& rc, const WCHAR* text, bool checked, bool dark) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    Face face;
    BuildFlatFace(window, w, h, dark ? RGB(17, 30, 38) : RGB(255, 255, 255), face.dc, face.bitmap);
    CImage glyph;
    LoadResourceImage(glyph, 208, TEXT("PNG"));
    glyph.AlphaBlend(face.dc, 0, dark ? 3 : 1, 13, 13, checked ? 13 : 0, 0, 13, 13);
    HFONT font = CreateSkinFont(12);
    HGDIOBJ old = SelectObject(face.dc, font);
    if (dark) {
        SetBkMode(face.dc, TRANSPARENT);
        SetTextColor(face.dc, RGB(240, 240, 240));
    }
    TextOutW(face.dc, 17, 0, text, lstrlenW(text));
    SelectObject(face.dc, old);
    DeleteObject(font);
    Place(window, rc, face.dc, !dark);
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

void Text(HDC dc, int x, int y, const WCHAR* text, int px, int weight, COLORREF colour) {
    HFONT font = CreateSkinFont(px, weight);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOutW(dc, x, y, text, lstrlenW(text));
    SelectObject(dc, old);
    DeleteObject(font);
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

void PageBackground(HDC window, CImage& background) {
    LoadResourceImage(background, 201, TEXT("PNG"));
    background.Draw(window, 0, 0);
}

void WindowButtons(HDC window, const CImage& background) {
    AlphaImage(window, background, RECT{13, 13, 233, 48}, 202);
    PngButton(window, RECT{480, 13, 510, 33}, 207, 0);
    PngButton(window, RECT{510, 13, 540, 33}, 205, 1);  // the close button as the pointer rests on it
}

}  // namespace

void DrawWelcomePage(HDC window) {
    CImage background;
    PageBackground(window, background);
    WindowButtons(window, background);
    AlphaImage(window, background, RECT{155, 97, 395, 170}, 227);
    PngButton(window, RECT{174, 193, 378, 259}, 206, 0);
    CheckButton(window, RECT{16, 368, 106, 385}, TEXT("已阅读并同意"), true, false);
    TextButton(window, RECT{111, 368, 163, 385}, TEXT("许可协议"), RGB(90, 160, 90), RGB(255, 255, 255), SKIN_FONT_YAHEI);
    // The install folder, centred on x 234, and the custom-install button after it.
    const WCHAR* path = TEXT("C:\\Program Files (x86)\\velkan_kdrn");
    HDC measure = CreateCompatibleDC(window);
    HFONT font = CreateSkinFont(12);
    SelectObject(measure, font);
    SIZE cx{};
    GetTextExtentPoint32W(measure, path, lstrlenW(path), &cx);
    DeleteDC(measure);
    DeleteObject(font);
    TextInBox(window, RECT{234 - cx.cx / 2, 284, 235 + cx.cx / 2, 284 + cx.cy}, path, 12, 0, RGB(122, 122, 122),
              DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    PngButton(window, RECT{cx.cx / 2 + 244, 280, cx.cx / 2 + 244 + 73, 304}, 209, 0);
    TextInBox(window, RECT{415, 370, 530, 385}, TEXT("www.velkan.cn"), 12, 0, RGB(122, 122, 122),
              DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    TextInBox(window, RECT{310, 370, 410, 385}, TEXT("Velkan科技荣誉出品"), 12, FW_BOLD, RGB(150, 150, 150),
              DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void DrawCustomInstallPage(HDC window) {
    CImage background;
    PageBackground(window, background);
    CImage frame;
    LoadResourceImage(frame, 210, TEXT("PNG"));
    PremultiplyAlpha(frame, false);
    frame.AlphaBlend(window, 110, 145, 311, 32, 0, 0, 311, 32);
    Text(window, 50, 150, TEXT("安装到:"), 16, 0, RGB(41, 57, 85));
    WindowButtons(window, background);
    // The edit box: white with the folder in the label's colour.
    RECT edit{118, 152, 118 + 294, 152 + 23};
    FillRect(window, &edit, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Text(window, 120, 152, TEXT("D:\\Games\\Velkan"), 16, 0, RGB(41, 57, 85));
    PngButton(window, RECT{421, 145, 497, 177}, 211, 0);
    PngButton(window, RECT{350, 230, 494, 278}, 212, 1);  // hover look
    CheckButton(window, RECT{105, 215, 240, 230}, TEXT("自动创建快捷方式"), true, false);
    CheckButton(window, RECT{105, 240, 240, 255}, TEXT("开机自动运行"), false, false);
    PngButton(window, RECT{20, 360, 70, 384}, 214, 0);
}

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
