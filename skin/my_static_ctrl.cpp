/*
 * Paints fixed text in its own colour and size over flat grey, creating the font on each WM_PAINT
 * from the values stored at creation.
 */
#include "my_static_ctrl.h"
#include "skin_font.h"
#include "solid_fill.h"

HWND CMyStaticCtrl::Create(HWND parent, const RECT& rect, LPCWSTR text, DWORD style, DWORD exStyle, int pixelHeight,
                           COLORREF colour) {
    HWND window = CSkinControlImpl<CMyStaticCtrl>::Create(parent, rect, text, style, exStyle, 0,
                                                          reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(colour)));
    if (!window) return nullptr;
    // A negative height asks CreateFontW for a character height of that many pixels rather than a
    // cell height.
    m_nFontHeight = -pixelHeight;
    m_clrText = colour;
    m_nWidth = rect.right - rect.left;
    m_nHeight = rect.bottom - rect.top;
    m_strText = text ? text : TEXT("");
    return window;
}

LRESULT CMyStaticCtrl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (dc) {
        ::SetBkMode(dc, TRANSPARENT);
        RECT all{0, 0, m_nWidth, m_nHeight};
        FillSolid(dc, all, RGB(237, 237, 237));
        HFONT font = ::CreateFontW(m_nFontHeight, 0, 0, 0, 0, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, SKIN_FONT_YAHEI);
        HGDIOBJ previous = ::SelectObject(dc, font);
        ::SetTextColor(dc, m_clrText);
        ::DrawTextW(dc, m_strText.c_str(), static_cast<int>(m_strText.size()), &all, 0);
        // The previous font goes back in before the created one is deleted.
        if (previous) ::SelectObject(dc, previous);
        ::DeleteObject(font);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}
