/*
 * Builds a dialog background once into a face sized to its picture, optionally with a question
 * line drawn on it, and answers erase messages by copying that face; the installed notice instead
 * decodes and copies its picture on every erase.
 */
#include "box_background.h"
#include "face.h"
#include "resource_image.h"
#include "skin_font.h"

CBoxBackground::~CBoxBackground() { DeleteFace(m_hBkDC, m_hBkBitmap); }

void CBoxBackground::Build(HWND window, int pictureId, LPCWSTR question) {
    // Dropping any earlier face first lets Build be called again without leaking the old DC and
    // bitmap.
    DeleteFace(m_hBkDC, m_hBkBitmap);
    HDC dc = ::GetDC(window);
    CImage picture;
    LoadResourceImage(picture, pictureId, TEXT("PNG"));
    m_nBkWidth = picture.GetWidth();
    m_nBkHeight = picture.GetHeight();
    CreateFace(dc, m_nBkWidth, m_nBkHeight, m_hBkDC, m_hBkBitmap);
    if (m_hBkDC) {
        ::SetBkMode(m_hBkDC, TRANSPARENT);
        // Straight alpha over the fresh black face: the colours land as stored.
        if (!picture.IsNull()) picture.AlphaBlend(m_hBkDC, 0, 0, m_nBkWidth, m_nBkHeight, 0, 0, m_nBkWidth, m_nBkHeight);
        if (question) {
            ::SetTextColor(m_hBkDC, RGB(13, 150, 13));
            HFONT font = CreateSkinFont(14);
            HGDIOBJ previous = ::SelectObject(m_hBkDC, font);
            ::TextOutW(m_hBkDC, 70, 40, question, ::lstrlenW(question));
            // The old font is restored before the new one is deleted, since a font still selected
            // into a DC cannot be deleted.
            if (previous) ::SelectObject(m_hBkDC, previous);
            ::DeleteObject(font);
        }
    }
    ::ReleaseDC(window, dc);
}

LRESULT CBoxBackground::Erase(HDC dc) const {
    if (m_hBkDC) ::BitBlt(dc, 0, 0, m_nBkWidth, m_nBkHeight, m_hBkDC, 0, 0, SRCCOPY);
    // Returning 1 tells the system the background is erased, even when no face was built.
    return 1;
}

LRESULT EraseInstalledNoticeBackground(HDC dc) {
    CImage picture;
    LoadResourceImage(picture, 233, TEXT("PNG"));
    if (!picture.IsNull()) picture.BitBlt(dc, 0, 0, 400, 300, 0, 0, SRCCOPY);
    return 0;
}
