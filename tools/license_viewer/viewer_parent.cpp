#include "viewer_parent.h"

#include <cstdio>
#include "window_placement.h"

namespace {

constexpr UINT_PTR kStateTimer = 1;

}  // namespace

HWND CViewerParent::Open() {
    if (!Create(nullptr, RECT{0, 0, 550, 400}, TEXT("license viewer"))) return nullptr;
    CenterWithoutOwner(m_hWnd);
    m_license.Create(m_hWnd);
    if (IsLicensePageConfigured()) m_license.ShowWindow(SW_SHOW);
    ShowWindow(SW_SHOW);
    SetTimer(kStateTimer, 50);
    return m_hWnd;
}

LRESULT CViewerParent::OnAccepted(UINT, WPARAM, LPARAM, BOOL&) {
    std::printf("WM_LICENSE_ACCEPTED\n");
    std::fflush(stdout);
    m_bAccepted = true;
    m_license.ShowWindow(SW_HIDE);
    SetWindowTextW(TEXT("accepted"));
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CViewerParent::OnQuit(UINT, WPARAM, LPARAM, BOOL&) {
    std::printf("WM_LICENSE_QUIT\n");
    std::fflush(stdout);
    ::ExitProcess(0);
    return 0;
}

LRESULT CViewerParent::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT all{0, 0, 550, 400};
    HBRUSH fill = ::CreateSolidBrush(m_bAccepted ? RGB(220, 240, 220) : RGB(255, 255, 255));
    ::FillRect(dc, &all, fill);
    ::DeleteObject(fill);
    if (m_bAccepted) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(17, 156, 58));
        HFONT font = ::CreateFontW(24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, TEXT("微软雅黑"));
        HGDIOBJ old = ::SelectObject(dc, font);
        ::DrawTextW(dc, TEXT("许可已接受"), -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SelectObject(dc, old);
        ::DeleteObject(font);
    }
    return 1;
}

LRESULT CViewerParent::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (wParam != kStateTimer) {
        bHandled = FALSE;
        return 0;
    }
    if (m_bAccepted || !IsLicensePageConfigured()) return 0;
    static constexpr LPCWSTR kNames[] = {TEXT("Loading"), TEXT("Page"), TEXT("Failed"), TEXT("Accepted")};
    LPCWSTR name = kNames[static_cast<int>(m_license.GetState())];
    WCHAR current[32] = {};
    ::GetWindowTextW(m_hWnd, current, 32);
    if (::lstrcmpW(current, name) != 0) SetWindowTextW(name);
    return 0;
}

LRESULT CViewerParent::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    ::PostQuitMessage(0);
    return 0;
}
