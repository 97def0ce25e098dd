// CCommonDlg: the installer's own message box, 300 x 150 on the box background. Mode 4 asks a
// yes/no question ("continue" answers 6, "quit" 7); any other mode is a notice with one button
// answering 6. Only its buttons close it: neither a close request nor Enter or Escape does.
#pragma once

#include <string>
#include "box_background.h"
#include "framework.h"
#include "png_button.h"
#include "resource.h"
#include "root_drag.h"

class CCommonDlg : public fw::CDialogImpl<CCommonDlg>, public CRootDrag<CCommonDlg> {
public:
    enum { IDD = IDD_COMMON_BOX };
    static constexpr int kQuestion = 4;
    static constexpr int kNotice = 0;
    static constexpr int kTextId = 1001;
    static constexpr COLORREF kTextColour = RGB(13, 150, 13);

    // `message` is copied; lines are separated by "\n".
    CCommonDlg(LPCWSTR message, int mode);
    ~CCommonDlg() override;

    BEGIN_MSG_MAP(CCommonDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
        CHAIN_MSG_MAP(CRootDrag<CCommonDlg>)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    END_MSG_MAP()

    CBoxBackground m_background;
    HFONT m_hTextFont = nullptr;
    HWND m_hText = nullptr;
    CPngButton m_continue;
    CPngButton m_quit;
    std::basic_string<WCHAR> m_strMessage;
    int m_nMode = kNotice;
    bool m_bPreview = false;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
};

// The answer of a box: the box's own message box run modally over `owner` (null: the active
// window of the thread, or none).
int ShowCommonBox(LPCWSTR message, int mode, HWND owner = ::GetActiveWindow());
