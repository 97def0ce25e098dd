// CPngButton: a picture button with a normal and a hover face taken from a two-frame strip.
// It shows the hover face while the pointer rests on it and reports a click on the button's
// release; the press shows the normal face.
#pragma once

#include "skin_control.h"

class CPngButton : public CSkinControlImpl<CPngButton> {
public:
    CPngButton() = default;
    ~CPngButton() override;

    // Creates the child window and builds both faces from the strip `pngId`.
    HWND Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id, int pngId);

    BEGIN_MSG_MAP(CPngButton)
        MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    PAINTSTRUCT m_ps{};
    HDC m_hFaceDC[2] = {};
    HBITMAP m_hFaceBitmap[2] = {};
    TRACKMOUSEEVENT m_tme{};
    int m_nPngId = 0;
    int m_nCtrlId = 0;
    int m_nState = 0;  // 0 normal face, 1 hover face
    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    void BuildFaces();
    void Redraw();
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
};
