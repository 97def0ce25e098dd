#include "quit_dlg.h"

#include "package_manifest.h"
#include "statistics.h"
#include "installer_exit.h"
#include "window_centring.h"
#include "window_preview.h"
#include "window_region.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;

}  // namespace

LRESULT CQuitDlg::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
    m_bPreview = lParam == kPreviewWindow;
    MoveWindow(0, 0, 300, 150, FALSE);
    CenterSkinWindow(m_hWnd);
    ApplyBoxRegion(m_hWnd);
    m_background.Build(m_hWnd, 215, TEXT("您确定取消安装Velkan吗？"));
    m_continue.Create(m_hWnd, RECT{70, 80, 142, 106}, TEXT("continue"), kButtonStyle, 0, kContinue, 217);
    m_quit.Create(m_hWnd, RECT{160, 80, 232, 106}, TEXT("quit"), kButtonStyle, 0, kQuit, 216);
    return TRUE;
}

LRESULT CQuitDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    return m_background.Erase(reinterpret_cast<HDC>(wParam));
}

LRESULT CQuitDlg::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (!TakeClickNotification(m_hWnd, m_bPreview, wParam, lParam, bHandled)) return 0;
    if (lParam == kContinue) {
        EndDialog(kContinue);
    } else if (lParam == kQuit) {
        ReportInstallEvent(g_manifest->statCancelInstall);
        EndDialog(kQuit);
    }
    return 0;
}

int ConfirmCancelInstall(HWND owner) {
    int answer;
    {
        CQuitDlg box;
        answer = static_cast<int>(box.DoModal(owner));
    }
    if (answer == CQuitDlg::kQuit) EndInstallerProcess(0);
    return answer;
}
