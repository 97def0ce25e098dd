// CSetupDlg: the installed notice a build can show at the end of a silent install, 400 x 300 on
// picture 233, above other windows. Its one check box asks for the desktop and taskbar icons; the
// start button, the close button and a close request all end it with 6 when the box is ticked
// and 7 when not. A named mutex exists while it is up.
#pragma once

#include "check_button2.h"
#include "framework.h"
#include "png_button.h"
#include "resource.h"
#include "root_drag.h"

class CSetupDlg : public fw::CDialogImpl<CSetupDlg>, public CRootDrag<CSetupDlg> {
public:
    enum { IDD = IDD_INSTALLED_NOTICE };
    static constexpr int kStartId = 6;
    static constexpr int kCloseId = 7;
    static constexpr int kIconsId = 2009;
    static constexpr const WCHAR* kMutexName = TEXT("cjkpmh_ucgem_xyppsosab_gdebgeogj_rex_22cr!#0iwx");

    ~CSetupDlg() override;

    BEGIN_MSG_MAP(CSetupDlg)
        CHAIN_MSG_MAP(CRootDrag<CSetupDlg>)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    END_MSG_MAP()

    HANDLE m_hNoticeMutex = nullptr;
    CPngButton m_close;
    CPngButton m_start;
    CCheckButton2 m_icons;
    bool m_bPreview = false;

private:
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    void EndNotice();
};
