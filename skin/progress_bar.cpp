/*
 * Draws the progress bar straight onto the page's window DC, which Build takes and the destructor
 * releases. Build loads three head pictures and a one-pixel fill column into faces.
 * DrawProgressBar stretches the fill from x 31 up to m_nBarHeadX and copies the chosen head frame
 * there.
 */
#include "progress_bar.h"
#include "face.h"
#include "resource_image.h"

namespace {

constexpr int kFirstHeadPicture = 221;  // 221, 222, 223: 20 x 13 each
constexpr int kFillPicture = 219;       // 1 x 13
constexpr int kBarLeft = 31;
constexpr int kBarHeight = 13;
constexpr int kFullWidth = 490;
constexpr int kHeadWidth = 20;
constexpr int kLastHeadX = 500;

}  // namespace

CProgressBar::~CProgressBar() {
    for (int k = 0; k < 3; ++k) DeleteFace(m_hBarFrameDC[k], m_hBarFrameBitmap[k]);
    DeleteFace(m_hBarFillDC, m_hBarFillBitmap);
    if (m_hBarDC) ::ReleaseDC(m_hPage, m_hBarDC);
}

void CProgressBar::Build(HWND page, int top) {
    m_hPage = page;
    m_nBarTop = top;
    m_nBarFrame = 1;
    m_nBarHeadX = kBarLeft;
    m_hBarDC = ::GetDC(page);
    for (int k = 0; k < 3; ++k) {
        CImage head;
        LoadResourceImage(head, kFirstHeadPicture + k, TEXT("PNG"));
        CreateFace(m_hBarDC, kHeadWidth, kBarHeight, m_hBarFrameDC[k], m_hBarFrameBitmap[k]);
        if (!head.IsNull()) head.AlphaBlend(m_hBarFrameDC[k], 0, 0, kHeadWidth, kBarHeight, 0, 0, kHeadWidth, kBarHeight);
    }
    CImage fill;
    LoadResourceImage(fill, kFillPicture, TEXT("PNG"));
    CreateFace(m_hBarDC, 1, kBarHeight, m_hBarFillDC, m_hBarFillBitmap);
    if (!fill.IsNull()) fill.AlphaBlend(m_hBarFillDC, 0, 0, 1, kBarHeight, 0, 0, 1, kBarHeight);
}

void CProgressBar::PaintProgressBar() {
    PAINTSTRUCT ps{};
    ::BeginPaint(m_hPage, &ps);
    DrawProgressBar();
    ::EndPaint(m_hPage, &ps);
}

void CProgressBar::DrawProgressBar() {
    if (!m_hBarDC) return;
    // Past x 500 the head is dropped and the fill covers all 490 pixels, from x 31 to 520.
    if (m_nBarHeadX > kLastHeadX) {
        ::StretchBlt(m_hBarDC, kBarLeft, m_nBarTop, kFullWidth, kBarHeight, m_hBarFillDC, 0, 0, 1, kBarHeight, SRCCOPY);
        return;
    }
    // The frame index is clamped to 0..2, so any m_nBarFrame picks one of the three heads.
    int frame = m_nBarFrame < 0 ? 0 : m_nBarFrame > 2 ? 2 : m_nBarFrame;
    // With the head at 131 the fill column is stretched over 100 pixels, x 31 to 130; with the
    // head at 31 no fill is drawn.
    if (m_nBarHeadX > kBarLeft)
        ::StretchBlt(m_hBarDC, kBarLeft, m_nBarTop, m_nBarHeadX - kBarLeft, kBarHeight, m_hBarFillDC, 0, 0, 1, kBarHeight,
                     SRCCOPY);
    ::BitBlt(m_hBarDC, m_nBarHeadX, m_nBarTop, kHeadWidth, kBarHeight, m_hBarFrameDC[frame], 0, 0, SRCCOPY);
}
