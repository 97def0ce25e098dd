#include "gallery_window.h"
#include "window_centring.h"
#include "window_fade.h"

namespace {

// Frame names for the status line, by frame index.
const LPCWSTR kFrameNames[] = {TEXT("欢迎页"), TEXT("自定义安装页"), TEXT("安装进度页"), TEXT("退出确认框"),
                               TEXT("提示框(两键)"), TEXT("提示框(一键)"), TEXT("安装完成提示"), TEXT("已安装提示"),
                               TEXT("许可协议页")};

// The welcome frame's close button and the installed notice's (frame 7).
bool IsCloseButton(size_t frame, int id) { return (frame == 0 && id == 2002) || (frame == 7 && id == 7); }

}  // namespace

HWND CGalleryWindow::Open(UINT quitAfter) {
    RECT rect{0, 0, kWidth, kHeight};
    if (!Create(nullptr, rect, TEXT("Velkan skin gallery"))) return nullptr;
    MakeWindowLayered(m_hWnd);
    CenterSkinWindow(m_hWnd);
    HICON big = static_cast<HICON>(::LoadImageW(fw::g_module.GetResourceInstance(), MAKEINTRESOURCEW(128), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
    HICON small = static_cast<HICON>(::LoadImageW(fw::g_module.GetResourceInstance(), MAKEINTRESOURCEW(128),
                                                  IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                  ::GetSystemMetrics(SM_CYSMICON), 0));
    SetIcon(big, TRUE);
    SetIcon(small, FALSE);
    ShowWindow(SW_SHOW);
    BuildFrames();
    StartFade(m_hWnd, m_nFadeStep, kTimerFadeIn, kFadePeriod);
    SetTimer(kTimerProgress, kProgressPeriod);
    if (quitAfter) SetTimer(kQuitTimer, quitAfter);
    return m_hWnd;
}

// The frames come once the gallery is shown, each one shown (and painted) as it is made.
void CGalleryWindow::BuildFrames() {
    m_frames = CreateGalleryFrames(m_hWnd);
    m_hStatus = ::CreateWindowExW(0, TEXT("STATIC"), TEXT("点击任意控件；拖动背景移动窗口；关闭按钮淡出并退出"),
                                  WS_CHILD | WS_VISIBLE, 890, 430, 230, 80, m_hWnd, nullptr, nullptr, nullptr);
}

LRESULT CGalleryWindow::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    HBRUSH backdrop = ::CreateSolidBrush(RGB(48, 52, 58));
    RECT all{};
    GetClientRect(&all);
    ::FillRect(dc, &all, backdrop);
    ::DeleteObject(backdrop);
    return 1;
}

LRESULT CGalleryWindow::OnGalleryClick(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    size_t frame = static_cast<size_t>(wParam);
    int id = static_cast<int>(lParam);
    if (frame >= m_frames.size()) return 0;
    WCHAR text[128];
    int state = m_frames[frame]->StateOf(id);
    if (state >= 0)
        ::wsprintfW(text, TEXT("%s: 控件 %d，选中 = %d"), kFrameNames[frame], id, state);
    else
        ::wsprintfW(text, TEXT("%s: 控件 %d"), kFrameNames[frame], id);
    ::SetWindowTextW(m_hStatus, text);
    if (id == 2001) ShowWindow(SW_MINIMIZE);
    if (IsCloseButton(frame, id)) {
        KillTimer(kTimerFadeIn);
        StartFade(m_hWnd, m_nFadeStep, kTimerFadeOutExit, kFadePeriod);
    }
    return 0;
}

LRESULT CGalleryWindow::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    switch (wParam) {
    case kTimerFadeIn:
        if (FadeInTick(m_hWnd, m_nFadeStep)) KillTimer(kTimerFadeIn);
        return 0;
    case kTimerFadeOutExit:
        if (FadeOutTick(m_hWnd, m_nFadeStep)) {
            KillTimer(kTimerFadeOutExit);
            DestroyWindow();
        }
        return 0;
    case kTimerProgress:
        for (auto& frame : m_frames) frame->Tick();
        return 0;
    case kQuitTimer:
        // Ends the run with the gallery still shown, so a screenshot holds it.
        KillTimer(kQuitTimer);
        ::PostQuitMessage(0);
        return 0;
    default:
        bHandled = FALSE;
        return 0;
    }
}

LRESULT CGalleryWindow::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    ::PostQuitMessage(0);
    return 0;
}
