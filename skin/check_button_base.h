// What the two check boxes share: a glyph and a label on two faces (unchecked, checked), the state
// in m_nChecked (1 after creation; the pages read it directly), flipped by each release over the
// box before the click is reported. T gives the look: its face fill, the glyph's top, how the
// label is drawn and whether the face is painted keyed.
#pragma once

#include "face.h"
#include "skin_control.h"

// Builds the two faces of a check box. `darkLabel`: transparent label in light grey over the
// fill; otherwise the DC's default black text on an opaque white text cell.
void BuildCheckFaces(HWND control, int width, int height, COLORREF fill, int glyphTop, bool darkLabel,
                     LPCWSTR label, HDC (&faceDC)[2], HBITMAP (&faceBitmap)[2]);

template <class T>
class CCheckButtonBase : public CSkinControlImpl<T> {
public:
    ~CCheckButtonBase() override {
        for (int k = 0; k < 2; ++k) DeleteFace(m_hFaceDC[k], m_hFaceBitmap[k]);
    }

    HWND Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id, LPCWSTR text) {
        HWND window = CSkinControlImpl<T>::Create(parent, rect, name, style, exStyle, id,
                                                  const_cast<LPVOID>(static_cast<LPCVOID>(text)));
        if (!window) return nullptr;
        m_nCtrlId = static_cast<int>(id);
        m_nWidth = rect.right - rect.left;
        m_nHeight = rect.bottom - rect.top;
        BuildCheckFaces(window, m_nWidth, m_nHeight, T::kFaceFill, T::kGlyphTop, T::kDarkLabel, text ? text : TEXT(""),
                        m_hFaceDC, m_hFaceBitmap);
        m_nChecked = 1;
        return window;
    }

    BEGIN_MSG_MAP(CCheckButtonBase)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    PAINTSTRUCT m_ps{};
    HDC m_hFaceDC[2] = {};
    HBITMAP m_hFaceBitmap[2] = {};
    int m_nCtrlId = 0;
    int m_nChecked = 1;
    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    void Redraw() {
        PaintControlFace(this->m_hWnd, m_ps, m_hFaceDC[m_nChecked ? 1 : 0], m_nWidth, m_nHeight, T::kPaintKeyed);
    }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
        m_nChecked = 1 - m_nChecked;
        Redraw();
        PostClickNotification(this->m_hWnd, m_nCtrlId);
        return 0;
    }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
        ShowHandCursor();
        return 0;
    }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        Redraw();
        return 0;
    }
};
