// CUninstallProgressDlg: the uninstaller's progress window, 550 x 79 in the skin's look (the
// lower band of the page picture, the progress track and bar, a caption). Opening it starts the
// removal on a worker thread; the bar moves at a steady pace, waits short of the end until the
// removal is done, then runs to the end and the window closes, answering the removal's result.
// It has no buttons: a removal that has started is not cancelled half-way.
#pragma once

#include <atomic>
#include "framework.h"
#include "progress_bar.h"
#include "resource.h"
#include "root_drag.h"

class CUninstallProgressDlg : public fw::CDialogImpl<CUninstallProgressDlg>,
                              public CRootDrag<CUninstallProgressDlg> {
public:
    enum { IDD = IDD_UNINSTALL_PROGRESS };
    static constexpr int kWidth = 550;
    static constexpr int kHeight = 79;  // the dark band of the page picture, down to below the track
    static constexpr int kCaptionId = 1001;
    // The removal: run once on the worker thread; its answer is the window's.
    using Work = int (*)(void* context);

    CUninstallProgressDlg(Work work, void* context);
    ~CUninstallProgressDlg() override;

    BEGIN_MSG_MAP(CUninstallProgressDlg)
        CHAIN_MSG_MAP(CRootDrag<CUninstallProgressDlg>)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    CProgressBar m_bar;
    HDC m_hBkDC = nullptr;
    HBITMAP m_hBkBitmap = nullptr;
    HFONT m_hCaptionFont = nullptr;
    int m_nTick = 0;
    int m_nEndTicks = 0;

private:
    static DWORD WINAPI WorkerMain(LPVOID self);
    void BuildBackground();
    void Step();
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnCtlColorStatic(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);

    Work m_work;
    void* m_context;
    HANDLE m_hWorker = nullptr;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_result{0};
};

// Runs `work` behind the progress window over `owner` and answers its result.
int RunWithUninstallProgress(CUninstallProgressDlg::Work work, void* context, HWND owner = nullptr);
