// Fonts and single-line text: CreateFontW, metrics, extents, TextOutW and ExtTextOutW.
#include "text_run.h"

using namespace winhost::gdi;

extern "C" HFONT WINAPI CreateFontIndirectW(const LOGFONTW* log) {
    if (!log) return Fail(ERROR_INVALID_PARAMETER, static_cast<HFONT>(nullptr));
    auto font = std::make_shared<FontObject>();
    font->log = *log;
    font->log.lfFaceName[LF_FACESIZE - 1] = 0;
    // Text drawn with it is not far off.
    PrepareFontsInBackground();
    return static_cast<HFONT>(AddObject(font));
}

extern "C" HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                   DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                   DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // A face name longer than the field is cut, as LOGFONTW holds at most 31 characters.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

extern "C" BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
    auto dc = FindDC(hdc);
    if (!dc || !tm) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard lock(FontMutex());
    auto face = FaceOf(*dc);
    *tm = TEXTMETRICW{};
    tm->tmHeight = face->Height();
    tm->tmAscent = face->ascent;
    tm->tmDescent = face->descent;
    tm->tmInternalLeading = face->internalLeading;
    tm->tmAveCharWidth = face->aveCharWidth;
    tm->tmMaxCharWidth = face->maxCharWidth;
    tm->tmWeight = face->weight;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = face->italic;
    tm->tmUnderlined = face->underline;
    tm->tmStruckOut = face->strikeOut;
    tm->tmPitchAndFamily = VARIABLE_PITCH | 0x04;  // TMPF_VECTOR: the fonts are outlines
    tm->tmCharSet = dc->font ? dc->font->log.lfCharSet : DEFAULT_CHARSET;
    return TRUE;
}

extern "C" BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
    auto dc = FindDC(hdc);
    if (!dc || !size || count < 0 || (count > 0 && !text)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard lock(FontMutex());
    auto face = FaceOf(*dc);
    TextRun run = LayoutRun(*face, text, count);
    size->cx = run.width;
    size->cy = face->Height();
    return TRUE;
}

namespace {

// The cell's top-left corner for a reference point under the DC's text alignment.
POINT CellOrigin(const DeviceContext& dc, const FontFace& face, int x, int y, int width) {
    UINT align = dc.textAlign;
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= face.ascent;
    else if (align & TA_BOTTOM)
        y -= face.Height();
    return POINT{x, y};
}

}  // namespace

// ETO_OPAQUE fills `rect` with the background colour before the text; ETO_CLIPPED keeps the text
// inside it. In OPAQUE background mode the text cell is filled as well.
extern "C" BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                   const INT* dx) {
    auto dc = FindDC(hdc);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (count > 0 && !text) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    Painter painter(*dc);
    if (!painter.Ok()) return FALSE;
    if ((options & ETO_OPAQUE) && rect) painter.Fill(*rect, dc->bkColor);
    if (count == 0) return TRUE;
    if ((options & ETO_CLIPPED) && rect) painter.IntersectClip(*rect);
    std::lock_guard lock(FontMutex());
    auto face = FaceOf(*dc);
    TextRun run = LayoutRun(*face, text, static_cast<int>(count), dx);
    POINT cell = CellOrigin(*dc, *face, x, y, run.width);
    if (dc->bkMode == OPAQUE)
        painter.Fill(RECT{cell.x, cell.y, cell.x + run.width, cell.y + face->Height()}, dc->bkColor);
    PaintRun(painter, *face, run, cell.x, cell.y, dc->textColor);
    return TRUE;
}

extern "C" BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    if (count < 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
