// CQuitDlg: the cancel confirmation, 300 x 150 on the box background with its question drawn
// in. "continue" answers 1; "quit" sends the cancel report first and answers 2. Only its buttons
// close it.
#pragma once

#include "box_background.h"
#include "framework.h"
#include "png_button.h"
#include "resource.h"
#include "root_drag.h"

class CQuitDlg : public fw::CDialogImpl<CQuitDlg>, public CRootDrag<CQuitDlg> {
public:
    enum { IDD = IDD_QUIT_BOX };
    static constexpr int kContinue = 1;
    static constexpr int kQuit = 2;

    BEGIN_MSG_MAP(CQuitDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        CHAIN_MSG_MAP(CRootDrag<CQuitDlg>)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    END_MSG_MAP()

    CBoxBackground m_background;
    CPngButton m_continue;
    CPngButton m_quit;
    bool m_bPreview = false;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
};

// Asks whether to cancel the install, over `owner`; when the user confirms, the cancel report has
// gone and the process ends with exit code 0. Returns only when the user chose to continue (or
// when a test replaced the end of the process), with the box's answer.
int ConfirmCancelInstall(HWND owner = ::GetActiveWindow());
