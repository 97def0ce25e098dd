// CFinishDlg: the finish box of the wizard, 306 x 93 with cut corners, above other windows. It
// fades in to alpha 153 on 20 ms steps, stays half a second, fades out on 66 ms steps, then
// starts the client when the build says so and ends the process with exit code 0. It takes no
// input.
#pragma once

#include "box_background.h"
#include "framework.h"
#include "resource.h"

class CFinishDlg : public fw::CDialogImpl<CFinishDlg> {
public:
    enum { IDD = IDD_FINISH_BOX };

    BEGIN_MSG_MAP(CFinishDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
    END_MSG_MAP()

    CBoxBackground m_background;
    int m_nFadeStep = 0;
    bool m_bPreview = false;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    void Finish();
};
