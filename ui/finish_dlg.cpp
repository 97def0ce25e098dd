#include "finish_dlg.h"

#include "client_launch.h"
#include "installer_exit.h"
#include "window_centring.h"
#include "window_fade.h"
#include "window_icons.h"
#include "window_placement.h"
#include "window_preview.h"
#include "window_region.h"

namespace {

constexpr DWORD kPauseBeforeFadeOut = 500;

}  // namespace

LRESULT CFinishDlg::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
    m_bPreview = lParam == kPreviewWindow;
    MoveWindow(0, 0, 306, 93, FALSE);
    if (!m_bPreview) MakeWindowLayered(m_hWnd);
    CenterWithoutOwner(m_hWnd);
    ApplyFinishRegion(m_hWnd);
    m_background.Build(m_hWnd, 225);
    SetInstallerIcons(m_hWnd);
    return TRUE;
}

LRESULT CFinishDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    return m_background.Erase(reinterpret_cast<HDC>(wParam));
}

LRESULT CFinishDlg::OnShowWindow(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_bPreview) return 1;
    StartFade(m_hWnd, m_nFadeStep, kTimerFadeIn, kFinishFadeInPeriod);
    return 1;
}

LRESULT CFinishDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    switch (wParam) {
    case kTimerFadeIn:
        if (FinishFadeInTick(m_hWnd, m_nFadeStep)) {
            KillTimer(kTimerFadeIn);
            StartFade(m_hWnd, m_nFadeStep, kTimerFadeOut, kFinishFadeOutPeriod);
        }
        return 0;
    case kTimerFadeOut:
        if (m_nFadeStep == 0) ::Sleep(kPauseBeforeFadeOut);
        if (FinishFadeOutTick(m_hWnd, m_nFadeStep)) {
            KillTimer(kTimerFadeOut);
            Finish();
        }
        return 0;
    default:
        bHandled = FALSE;
        return 0;
    }
}

void CFinishDlg::Finish() {
    ShowWindow(SW_HIDE);
    LaunchClientAfterInstall();
    EndInstallerProcess(0);
    EndDialog(0);  // reached only when a test keeps the process
}
