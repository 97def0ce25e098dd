// What the two text links share: one face with the class's fixed text, painted keyed, a click
// reported on release, no hover look (they ask for no mouse tracking). T gives the fill, the font
// face, the text colour and the text.
#pragma once

#include "face.h"
#include "skin_control.h"

void BuildTextButtonFace(HWND control, int width, int height, COLORREF fill, LPCWSTR fontFace, COLORREF textColour,
                         LPCWSTR text, HDC& faceDC, HBITMAP& faceBitmap);

template <class T>
class CTextButtonBase : public CSkinControlImpl<T> {
public:
    ~CTextButtonBase() override { DeleteFace(m_hFaceDC, m_hFaceBitmap); }

    // `param` goes to the window as its creation parameter.
    HWND Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id, LPVOID param) {
        HWND window = CSkinControlImpl<T>::Create(parent, rect, name, style, exStyle, id, param);
        if (!window) return nullptr;
        m_nCtrlId = static_cast<int>(id);
        m_nWidth = rect.right - rect.left;
        m_nHeight = rect.bottom - rect.top;
        BuildTextButtonFace(window, m_nWidth, m_nHeight, T::kFaceFill, T::FontFace(), T::kTextColour, T::Text(),
                            m_hFaceDC, m_hFaceBitmap);
        return window;
    }

    BEGIN_MSG_MAP(CTextButtonBase)
        MESSAGE_HANDLER(WM_MOUSEHOVER, OnConsume)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnConsume)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    PAINTSTRUCT m_ps{};
    HDC m_hFaceDC = nullptr;
    HBITMAP m_hFaceBitmap = nullptr;
    int m_nCtrlId = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    void Redraw() { PaintControlFace(this->m_hWnd, m_ps, m_hFaceDC, m_nWidth, m_nHeight, true); }
    LRESULT OnConsume(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
        ShowHandCursor();
        return 0;
    }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
        Redraw();
        return 0;
    }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
        Redraw();
        PostClickNotification(this->m_hWnd, m_nCtrlId);
        return 0;
    }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        Redraw();
        return 0;
    }
};
