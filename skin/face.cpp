/*
 * Creates, fills, composes and frees the off-screen faces that controls and windows paint from.
 * Each Build helper calls CreateFace and then draws into the new face; the Paint helpers copy a
 * face to a target DC at (0,0), either keyed on white or opaque.
 */
#include "face.h"

void CreateFace(HDC compatibleDC, int width, int height, HDC& faceDC, HBITMAP& faceBitmap) {
    faceDC = CreateCompatibleDC(nullptr);
    // The bitmap takes its format from the caller's DC rather than the new memory DC, whose own
    // compatible bitmap would be monochrome.
    faceBitmap = CreateCompatibleBitmap(compatibleDC, width, height);
    if (faceDC && faceBitmap) SelectObject(faceDC, faceBitmap);
}

void DeleteFace(HDC& faceDC, HBITMAP& faceBitmap) {
    // The DC goes first so the bitmap is no longer selected when it is deleted.
    if (faceDC) DeleteDC(faceDC);
    if (faceBitmap) DeleteObject(faceBitmap);
    // Clearing both handles makes a second DeleteFace on the same pair do nothing.
    faceDC = nullptr;
    faceBitmap = nullptr;
}

void FillFace(HDC faceDC, COLORREF colour) {
    BITMAP bm{};
    HGDIOBJ bitmap = GetCurrentObject(faceDC, OBJ_BITMAP);
    if (!bitmap || !GetObjectW(bitmap, sizeof(bm), &bm)) return;
    COLORREF previous = SetBkColor(faceDC, colour);
    if (previous == CLR_INVALID) return;
    RECT all{0, 0, bm.bmWidth, bm.bmHeight};
    // An empty run with ETO_OPAQUE paints only the rectangle in the background colour, here the
    // whole selected bitmap; the previous background colour is then put back.
    ExtTextOutW(faceDC, 0, 0, ETO_OPAQUE, &all, TEXT(""), 0, nullptr);
    SetBkColor(faceDC, previous);
}

void BuildKeyedFace(HDC compatibleDC, int width, int height, const CImage& picture, POINT src, HDC& faceDC,
                    HBITMAP& faceBitmap) {
    CreateFace(compatibleDC, width, height, faceDC, faceBitmap);
    FillFace(faceDC, kFaceKeyColour);
    if (!picture.IsNull()) picture.AlphaBlend(faceDC, 0, 0, width, height, src.x, src.y, width, height);
}

void BuildFaceOverBackground(HDC compatibleDC, int width, int height, const CImage& background, POINT at,
                             const CImage& picture, HDC& faceDC, HBITMAP& faceBitmap) {
    CreateFace(compatibleDC, width, height, faceDC, faceBitmap);
    if (!background.IsNull()) background.BitBlt(faceDC, 0, 0, width, height, at.x, at.y, SRCCOPY);
    if (!picture.IsNull()) picture.AlphaBlend(faceDC, 0, 0, width, height, 0, 0, width, height);
}

void BuildFlatFace(HDC compatibleDC, int width, int height, COLORREF colour, HDC& faceDC, HBITMAP& faceBitmap) {
    CreateFace(compatibleDC, width, height, faceDC, faceBitmap);
    FillFace(faceDC, colour);
}

void BuildBackgroundFace(HDC compatibleDC, const CImage& picture, HDC& faceDC, HBITMAP& faceBitmap) {
    CreateFace(compatibleDC, picture.GetWidth(), picture.GetHeight(), faceDC, faceBitmap);
    if (!picture.IsNull()) picture.Draw(faceDC, 0, 0);
}

BOOL PaintFaceKeyed(HDC dest, HDC faceDC, int width, int height) {
    // Any face pixel that is exactly white is skipped, including opaque white pixels of the
    // picture itself.
    return TransparentBlt(dest, 0, 0, width, height, faceDC, 0, 0, width, height, kFaceKeyColour);
}

BOOL PaintFaceOpaque(HDC dest, HDC faceDC, int width, int height) {
    return BitBlt(dest, 0, 0, width, height, faceDC, 0, 0, SRCCOPY);
}
