// A 550 x 400 popup that holds the license page viewer as the welcome page would: it shows a
// marker text and takes the title "accepted" when the viewer reports acceptance, and ends the
// program with exit code 0 when the viewer asks to quit. Until then its title names the viewer's
// state (Loading, Page, Failed), so a tour driving it from outside can follow it.
#pragma once

#include "framework.h"
#include "license_messages.h"
#include "vertify_dlg.h"

class CViewerParent : public fw::CWindowImpl<CViewerParent, fw::CWindow, fw::CWinTraits<WS_POPUP | WS_CLIPCHILDREN, 0>> {
public:
    DECLARE_WND_CLASS(TEXT("VelkanLicenseViewerParent"))

    BEGIN_MSG_MAP(CViewerParent)
        MESSAGE_HANDLER(WM_LICENSE_ACCEPTED, OnAccepted)
        MESSAGE_HANDLER(WM_LICENSE_QUIT, OnQuit)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    HWND Open();

    VertifyDlg m_license;
    bool m_bAccepted = false;

private:
    LRESULT OnAccepted(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnQuit(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
};
