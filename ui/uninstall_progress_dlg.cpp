#include "uninstall_progress_dlg.h"

#include "face.h"
#include "resource_image.h"
#include "skin_font.h"
#include "window_centring.h"
#include "window_fade.h"

namespace {

constexpr int kPagePicture = 201;
constexpr int kTrackPicture = 213;
constexpr int kLeftCapPicture = 218;
constexpr int kBandTop = 280;  // the window shows the page picture from this row down
constexpr int kBarTop = CProgressBar::kPageBarTop - kBandTop;
constexpr int kHeadStart = 31;
constexpr int kHeadHold = 440;  // where the bar waits while the removal runs
constexpr int kHeadEnd = 500;
constexpr int kSlowStep = 2;   // pixels a tick while the removal runs
constexpr int kFastStep = 12;  // once it is done
constexpr int kEndTicks = 10;  // the full bar stays this long before the window closes

}  // namespace

CUninstallProgressDlg::CUninstallProgressDlg(Work work, void* context) : m_work(work), m_context(context) {}

CUninstallProgressDlg::~CUninstallProgressDlg() {
    // The window never closes before the worker is done; this only collects the thread.
    if (m_hWorker) {
        ::WaitForSingleObject(m_hWorker, INFINITE);
        ::CloseHandle(m_hWorker);
    }
    DeleteFace(m_hBkDC, m_hBkBitmap);
    if (m_hCaptionFont) ::DeleteObject(m_hCaptionFont);
}

DWORD WINAPI CUninstallProgressDlg::WorkerMain(LPVOID self) {
    auto* dlg = static_cast<CUninstallProgressDlg*>(self);
    dlg->m_result.store(dlg->m_work(dlg->m_context), std::memory_order_relaxed);
    dlg->m_done.store(true, std::memory_order_release);
    return 0;
}

// The lower band of the page picture with the track and its left cap, as the progress page
// draws them, moved up with the band.
void CUninstallProgressDlg::BuildBackground() {
    HDC dc = ::GetDC(m_hWnd);
    CreateFace(dc, kWidth, kHeight, m_hBkDC, m_hBkBitmap);
    ::ReleaseDC(m_hWnd, dc);
    if (!m_hBkDC) return;
    FillFace(m_hBkDC, RGB(255, 255, 255));
    CImage page;
    LoadResourceImage(page, kPagePicture, TEXT("PNG"));
    if (!page.IsNull()) page.BitBlt(m_hBkDC, 0, 0, kWidth, kHeight, 0, kBandTop);
    CImage track;
    LoadResourceImage(track, kTrackPicture, TEXT("PNG"));
    if (!track.IsNull()) {
        PremultiplyAlpha(track, false);
        track.AlphaBlend(m_hBkDC, 25, kBarTop - 1, 500, 15, 0, 0, 500, 15);
    }
    CImage cap;
    LoadResourceImage(cap, kLeftCapPicture, TEXT("PNG"));
    if (!cap.IsNull()) cap.AlphaBlend(m_hBkDC, 26, kBarTop, 5, 13, 0, 0, 5, 13);
}

LRESULT CUninstallProgressDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    MoveWindow(0, 0, kWidth, kHeight, FALSE);
    CenterSkinWindow(m_hWnd);
    BuildBackground();
    m_bar.Build(m_hWnd, kBarTop);
    HWND caption = ::CreateWindowExW(0, TEXT("STATIC"), TEXT("正在卸载Velkan网游加速器，请稍候……"), WS_CHILD | WS_VISIBLE,
                                     25, 25, 400, 24, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCaptionId)),
                                     nullptr, nullptr);
    m_hCaptionFont = CreateSkinFont(15);
    ::SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(m_hCaptionFont), TRUE);
    SetWindowText(TEXT("Velkan网游加速器卸载"));
    m_hWorker = ::CreateThread(nullptr, 0, WorkerMain, this, 0, nullptr);
    if (!m_hWorker) WorkerMain(this);  // no thread: the removal runs here, the bar then only finishes
    SetTimer(kTimerProgress, kProgressPeriod);
    return TRUE;
}

LRESULT CUninstallProgressDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (m_hBkDC) ::BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, kWidth, kHeight, m_hBkDC, 0, 0, SRCCOPY);
    return 1;
}

LRESULT CUninstallProgressDlg::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(200, 225, 200));
    return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
}

LRESULT CUninstallProgressDlg::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    m_bar.PaintProgressBar();
    return 0;
}

LRESULT CUninstallProgressDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (wParam != kTimerProgress) {
        bHandled = FALSE;
        return 0;
    }
    Step();
    return 0;
}

// One tick: the head changes its frame every fourth tick and moves every tick, slowly up to the
// hold point while the removal runs, quickly to the end once it is done.
void CUninstallProgressDlg::Step() {
    bool done = m_done.load(std::memory_order_acquire);
    ++m_nTick;
    if (m_nTick % 4 == 0) m_bar.m_nBarFrame = (m_bar.m_nBarFrame + 1) % 3;
    if (m_bar.m_nBarHeadX > kHeadEnd) {
        if (++m_nEndTicks >= kEndTicks) {
            KillTimer(kTimerProgress);
            EndDialog(m_result.load(std::memory_order_relaxed));
        }
        return;
    }
    int head = m_bar.m_nBarHeadX + (done ? kFastStep : kSlowStep);
    if (!done && head > kHeadHold) head = kHeadHold;
    m_bar.m_nBarHeadX = head < kHeadStart ? kHeadStart : head;
    m_bar.DrawProgressBar();
}

int RunWithUninstallProgress(CUninstallProgressDlg::Work work, void* context, HWND owner) {
    CUninstallProgressDlg dlg(work, context);
    return static_cast<int>(dlg.DoModal(owner));
}
