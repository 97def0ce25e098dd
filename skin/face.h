// Faces: off-screen bitmaps a control or window builds once and copies to the screen on every
// paint. Painted keyed, pure white is left out so the parent shows through.
#pragma once

#include "image.h"

constexpr COLORREF kFaceKeyColour = RGB(255, 255, 255);

// A memory DC with a bitmap of `width` x `height` compatible with `compatibleDC` selected into it.
// The caller owns both and frees them with DeleteFace.
void CreateFace(HDC compatibleDC, int width, int height, HDC& faceDC, HBITMAP& faceBitmap);
void DeleteFace(HDC& faceDC, HBITMAP& faceBitmap);

// Fills the whole face with a colour: an opaque empty text run in that background colour. Draws
// nothing when the colour cannot be set.
void FillFace(HDC faceDC, COLORREF colour);

// The kinds of face. `src` is the picture's source point (a frame of a strip).
// Keyed face over white: transparent picture pixels stay white and are keyed out when painted.
void BuildKeyedFace(HDC compatibleDC, int width, int height, const CImage& picture, POINT src, HDC& faceDC,
                    HBITMAP& faceBitmap);
// Opaque face over the real background: the piece of `background` at `at` (the control's place in
// its parent), the picture blended over it.
void BuildFaceOverBackground(HDC compatibleDC, int width, int height, const CImage& background, POINT at,
                             const CImage& picture, HDC& faceDC, HBITMAP& faceBitmap);
// Opaque face over a flat colour, for glyphs and text drawn afterwards.
void BuildFlatFace(HDC compatibleDC, int width, int height, COLORREF colour, HDC& faceDC, HBITMAP& faceBitmap);
// Window background: a face the picture's size with the picture drawn at (0,0).
void BuildBackgroundFace(HDC compatibleDC, const CImage& picture, HDC& faceDC, HBITMAP& faceBitmap);

// Copies a face to a DC at (0,0): keyed on white, or opaque.
BOOL PaintFaceKeyed(HDC dest, HDC faceDC, int width, int height);
BOOL PaintFaceOpaque(HDC dest, HDC faceDC, int width, int height);
