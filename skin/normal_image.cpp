/*
 * Shows a PNG resource whose transparent parts let the parent show through: at creation it blends
 * the picture onto a white-filled face, and each WM_PAINT copies that face keyed on white.
 */
#include "normal_image.h"
#include "face.h"
#include "resource_image.h"

CNormalImage::~CNormalImage() { DeleteFace(m_hFaceDC, m_hFaceBitmap); }

HWND CNormalImage::Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id, int pngId) {
    HWND window = CSkinControlImpl<CNormalImage>::Create(parent, rect, name, style, exStyle, id,
                                                         reinterpret_cast<LPVOID>(static_cast<INT_PTR>(pngId)));
    if (!window) return nullptr;
    m_nPngId = pngId;
    m_nWidth = rect.right - rect.left;
    m_nHeight = rect.bottom - rect.top;
    HDC dc = GetDC();
    CImage picture;
    // The decoded picture is needed only while the face is built and is freed when Create returns.
    LoadResourceImage(picture, m_nPngId, TEXT("PNG"));
    BuildKeyedFace(dc, m_nWidth, m_nHeight, picture, POINT{0, 0}, m_hFaceDC, m_hFaceBitmap);
    ReleaseDC(dc);
    return window;
}

LRESULT CNormalImage::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PaintControlFace(m_hWnd, m_ps, m_hFaceDC, m_nWidth, m_nHeight, true);
    return 0;
}
