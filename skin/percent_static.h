// CPercentStatic: the install percentage in large digits over the page background. Each
// SetPercent restores the background piece under the control before drawing the new number, so
// no digit of the previous value remains.
#pragma once

#include "image.h"
#include "skin_control.h"

class CPercentStatic : public CSkinControlImpl<CPercentStatic> {
public:
    CPercentStatic() = default;
    ~CPercentStatic() override;

    // The face is built by WM_CREATE while the window is being created.
    HWND Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id);

    // Draws `value` and shows it at once. A value whose decimal text is longer than 7 characters
    // does not fit m_szText and is refused: the control keeps what it showed.
    void SetPercent(int value);

    BEGIN_MSG_MAP(CPercentStatic)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    PAINTSTRUCT m_ps{};
    RECT m_rcInParent{};
    HDC m_hFaceDC = nullptr;
    HBITMAP m_hFaceBitmap = nullptr;
    CImage m_bkImage;
    int m_nWidth = 0;
    int m_nHeight = 0;
    WCHAR m_szText[8] = {};

private:
    HFONT m_hFont = nullptr;
    HGDIOBJ m_hOldFont = nullptr;

    void Redraw();
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
};
