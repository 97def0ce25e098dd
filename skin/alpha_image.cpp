/*
 * Shows a PNG resource with per-pixel alpha by compositing it once, at creation, onto an
 * off-screen face the control's size, then copying that face opaque on each WM_PAINT. The backdrop
 * under the picture is either flat grey or the slice of the page background that lies beneath the
 * control, so blended edges match their surroundings.
 */
#include "alpha_image.h"
#include "face.h"
#include "resource_image.h"

namespace {

constexpr int kPageBackground = 201;
constexpr COLORREF kFlatGrey = RGB(237, 237, 237);

}  // namespace

CAlphaImage::~CAlphaImage() { DeleteFace(m_hFaceDC, m_hFaceBitmap); }

HWND CAlphaImage::Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id, int pngId) {
    HWND window = CSkinControlImpl<CAlphaImage>::Create(parent, rect, name, style, exStyle, id,
                                                        reinterpret_cast<LPVOID>(static_cast<INT_PTR>(pngId)));
    if (!window) return nullptr;
    // Must be set before BuildFace, which reads it to pick the backdrop; any other name, or none,
    // uses the page background.
    m_bFlat = (name && ::lstrcmpW(name, TEXT("237237237")) == 0) ? 1 : 0;
    m_nPngId = pngId;
    m_nWidth = rect.right - rect.left;
    m_nHeight = rect.bottom - rect.top;
    BuildFace();
    return window;
}

void CAlphaImage::BuildFace() {
    HDC dc = GetDC();
    // Where the control sits in its parent is where its background piece comes from.
    RECT place{};
    GetWindowRect(&place);
    ::MapWindowPoints(nullptr, GetParent(), reinterpret_cast<LPPOINT>(&place), 2);
    CreateFace(dc, m_nWidth, m_nHeight, m_hFaceDC, m_hFaceBitmap);
    if (m_bFlat) {
        FillFace(m_hFaceDC, kFlatGrey);
    } else {
        LoadResourceImage(m_bkImage, kPageBackground, TEXT("PNG"));
        if (!m_bkImage.IsNull()) m_bkImage.BitBlt(m_hFaceDC, 0, 0, m_nWidth, m_nHeight, place.left, place.top, SRCCOPY);
    }
    LoadResourceImage(m_image, m_nPngId, TEXT("PNG"));
    if (!m_image.IsNull()) {
        PremultiplyAlpha(m_image, false);
        m_image.AlphaBlend(m_hFaceDC, 0, 0, m_nWidth, m_nHeight, 0, 0, m_nWidth, m_nHeight);
    }
    ReleaseDC(dc);
}

LRESULT CAlphaImage::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PaintControlFace(m_hWnd, m_ps, m_hFaceDC, m_nWidth, m_nHeight, false);
    return 0;
}
