/*
 * A picture button with two faces. Create makes the window, then BuildFaces fills both faces with
 * the key colour and blends frame k of the strip into face k. Each state change sets m_nState and
 * repaints that face keyed at once. Hover and release show face 1, while leave and press show face
 * 0, and release also posts the click to the parent.
 */
#include "png_button.h"
#include "face.h"
#include "resource_image.h"

CPngButton::~CPngButton() {
    for (int k = 0; k < 2; ++k) DeleteFace(m_hFaceDC[k], m_hFaceBitmap[k]);
}

HWND CPngButton::Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id, int pngId) {
    HWND window = CSkinControlImpl<CPngButton>::Create(parent, rect, name, style, exStyle, id,
                                                       reinterpret_cast<LPVOID>(static_cast<INT_PTR>(pngId)));
    // When the window cannot be made, nothing is stored and no face is built.
    if (!window) return nullptr;
    m_nCtrlId = static_cast<int>(id);
    m_nPngId = pngId;
    m_nWidth = rect.right - rect.left;
    m_nHeight = rect.bottom - rect.top;
    BuildFaces();
    // Hover is reported after 1 millisecond of rest, and leave when the pointer exits the window.
    m_tme = {sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window, 1};
    m_nState = 0;
    return window;
}

void CPngButton::BuildFaces() {
    HDC dc = GetDC();
    for (int k = 0; k < 2; ++k) {
        CreateFace(dc, m_nWidth, m_nHeight, m_hFaceDC[k], m_hFaceBitmap[k]);
        FillFace(m_hFaceDC[k], kFaceKeyColour);
    }
    CImage strip;
    LoadResourceImage(strip, m_nPngId, TEXT("PNG"));
    if (!strip.IsNull()) {
        // Opaque white stays drawable under the white key.
        PremultiplyAlpha(strip, true);
        for (int k = 0; k < 2; ++k)
            strip.AlphaBlend(m_hFaceDC[k], 0, 0, m_nWidth, m_nHeight, k * m_nWidth, 0, m_nWidth, m_nHeight);
    }
    ReleaseDC(dc);
}

void CPngButton::Redraw() { PaintControlFace(m_hWnd, m_ps, m_hFaceDC[m_nState], m_nWidth, m_nHeight, true); }

LRESULT CPngButton::OnMouseHover(UINT, WPARAM, LPARAM, BOOL&) {
    m_nState = 1;
    Redraw();
    return 0;
}

LRESULT CPngButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
    ShowHandCursor();
    // Asked again on every move, so the hover face comes as soon as the pointer rests.
    ::TrackMouseEvent(&m_tme);
    return 0;
}

LRESULT CPngButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_nState = 0;
    Redraw();
    return 0;
}

LRESULT CPngButton::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    m_nState = 0;
    Redraw();
    return 0;
}

LRESULT CPngButton::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
    m_nState = 1;
    Redraw();
    PostClickNotification(m_hWnd, m_nCtrlId);
    return 0;
}

LRESULT CPngButton::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    Redraw();
    return 0;
}
