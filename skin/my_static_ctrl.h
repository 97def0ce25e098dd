// CMyStaticCtrl: a fixed text in a given size and colour on the license viewer's flat grey. It
// paints the text it was created with; later changes of the window text do not show.
#pragma once

#include <string>
#include "skin_control.h"
#include "wide_string.h"

class CMyStaticCtrl : public CSkinControlImpl<CMyStaticCtrl> {
public:
    // The window gets control id 0 and `text` as its window text.
    HWND Create(HWND parent, const RECT& rect, LPCWSTR text, DWORD style, DWORD exStyle, int pixelHeight,
                COLORREF colour);

    BEGIN_MSG_MAP(CMyStaticCtrl)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    COLORREF m_clrText = 0;
    int m_nFontHeight = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    WideString m_strText;

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
};
