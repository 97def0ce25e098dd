#include "setup_dlg.h"

#include "box_background.h"
#include "window_icons.h"
#include "window_placement.h"
#include "window_preview.h"

namespace {

constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;

}  // namespace

CSetupDlg::~CSetupDlg() {
    if (m_hNoticeMutex) ::CloseHandle(m_hNoticeMutex);
}

LRESULT CSetupDlg::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
    m_bPreview = lParam == kPreviewWindow;
    MoveWindow(0, 0, 400, 300, FALSE);
    CenterWithoutOwner(m_hWnd);
    SetInstallerIcons(m_hWnd);
    m_close.Create(m_hWnd, RECT{370, 1, 399, 30}, TEXT("closeButton"), kControlStyle, 0, kCloseId, 235);
    m_start.Create(m_hWnd, RECT{127, 200, 273, 246}, TEXT("startButton"), kControlStyle, 0, kStartId, 234);
    m_icons.Create(m_hWnd, RECT{116, 260, 289, 276}, TEXT("autorun"), kControlStyle, 0, kIconsId,
                   TEXT("生成桌面图标和任务栏图标"));
    if (!m_bPreview) m_hNoticeMutex = ::CreateMutexW(nullptr, FALSE, kMutexName);
    return TRUE;
}

LRESULT CSetupDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    return EraseInstalledNoticeBackground(reinterpret_cast<HDC>(wParam));
}

LRESULT CSetupDlg::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    if (!m_bPreview) EndNotice();
    return 0;
}

LRESULT CSetupDlg::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (wParam != 0 || (lParam != kStartId && lParam != kCloseId)) {
        bHandled = FALSE;
        return 0;
    }
    if (m_bPreview) {
        PostClickNotification(m_hWnd, static_cast<int>(lParam));
        return 0;
    }
    EndNotice();
    return 0;
}

void CSetupDlg::EndNotice() {
    EndDialog(m_icons.m_nChecked ? 6 : 7);
    if (m_hNoticeMutex) {
        ::CloseHandle(m_hNoticeMutex);
        m_hNoticeMutex = nullptr;
    }
}
