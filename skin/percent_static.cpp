/*
 * Shows the install percentage on a face of its own. WM_CREATE sizes the face to the client area,
 * records where the control sits in its parent and loads the page picture. Each SetPercent then
 * copies the piece of that picture lying under the control back onto the face, writes the number
 * and shows the face opaque.
 */
#include "percent_static.h"
#include "face.h"
#include "resource_image.h"
#include "skin_font.h"

namespace {

constexpr int kPageBackground = 201;

}  // namespace

CPercentStatic::~CPercentStatic() {
    // The font stays selected for the control's life; it goes back out before it is deleted.
    if (m_hFaceDC && m_hOldFont) ::SelectObject(m_hFaceDC, m_hOldFont);
    DeleteFace(m_hFaceDC, m_hFaceBitmap);
    if (m_hFont) ::DeleteObject(m_hFont);
}

HWND CPercentStatic::Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id) {
    return CSkinControlImpl<CPercentStatic>::Create(parent, rect, name, style, exStyle, id, nullptr);
}

LRESULT CPercentStatic::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    HDC dc = GetDC();
    RECT client{};
    GetClientRect(&client);
    m_nWidth = client.right - client.left;
    m_nHeight = client.bottom - client.top;
    GetWindowRect(&m_rcInParent);
    ::MapWindowPoints(nullptr, GetParent(), reinterpret_cast<LPPOINT>(&m_rcInParent), 2);
    CreateFace(dc, m_nWidth, m_nHeight, m_hFaceDC, m_hFaceBitmap);
    LoadResourceImage(m_bkImage, kPageBackground, TEXT("PNG"));
    m_hFont = CreateSkinFont(30);
    m_hOldFont = ::SelectObject(m_hFaceDC, m_hFont);
    ::SetBkMode(m_hFaceDC, TRANSPARENT);
    ::SetTextColor(m_hFaceDC, RGB(200, 225, 200));
    ReleaseDC(dc);
    return 0;
}

void CPercentStatic::SetPercent(int value) {
    WCHAR text[16];
    int length = ::wsprintfW(text, TEXT("%d"), value);
    if (length < 0 || length >= static_cast<int>(sizeof(m_szText) / sizeof(m_szText[0]))) return;
    ::lstrcpynW(m_szText, text, static_cast<int>(sizeof(m_szText) / sizeof(m_szText[0])));
    if (!m_bkImage.IsNull())
        m_bkImage.BitBlt(m_hFaceDC, 0, 0, m_nWidth, m_nHeight, m_rcInParent.left, m_rcInParent.top, SRCCOPY);
    // One digit is drawn at x 40, two at 20, and three or more at 0: 7 lands at 40, 42 at 20 and
    // 100 at 0.
    int x = value / 10 == 0 ? 40 : value / 100 == 0 ? 20 : 0;
    ::TextOutW(m_hFaceDC, x, 0, m_szText, ::lstrlenW(m_szText));
    Redraw();
}

void CPercentStatic::Redraw() { PaintControlFace(m_hWnd, m_ps, m_hFaceDC, m_nWidth, m_nHeight, false); }

LRESULT CPercentStatic::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    Redraw();
    return 0;
}
