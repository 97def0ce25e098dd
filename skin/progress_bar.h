// The progress page's bar: three head frames and a fill column kept as faces, drawn on the page's
// own window DC (kept for the page's life). The fill runs from x = 31 to the head; past 500 the
// whole 490-pixel fill is drawn and no head.
#pragma once

#include "win32.h"

class CProgressBar {
public:
    static constexpr int kPageBarTop = 341;

    CProgressBar() = default;
    CProgressBar(const CProgressBar&) = delete;
    CProgressBar& operator=(const CProgressBar&) = delete;
    ~CProgressBar();

    // In the page's WM_INITDIALOG, before its controls: frame 1, head at 31, the faces built.
    // `top` is the bar's top edge in the window (the progress page's by default).
    void Build(HWND page, int top = kPageBarTop);
    // The page's WM_PAINT handler: the bar drawn between BeginPaint and EndPaint.
    void PaintProgressBar();
    // The bar drawn at once; the progress logic calls it after each step.
    void DrawProgressBar();

    HDC m_hBarFrameDC[3] = {};
    HBITMAP m_hBarFrameBitmap[3] = {};
    HDC m_hBarFillDC = nullptr;
    HBITMAP m_hBarFillBitmap = nullptr;
    int m_nBarFrame = 1;
    int m_nBarHeadX = 31;
    HDC m_hBarDC = nullptr;

private:
    HWND m_hPage = nullptr;
    int m_nBarTop = kPageBarTop;
};
