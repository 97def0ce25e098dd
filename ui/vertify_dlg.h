// VertifyDlg: the license page the welcome page holds as a child (450 x 300 from its template,
// hidden until the welcome page shows it). This one is only the frame: it shows no web page and
// never posts its acceptance; the welcome page shows it when the build configures a page.
#pragma once

#include "framework.h"
#include "resource.h"

// Whether the build puts a license web page in front of the welcome page's content.
bool IsLicensePageConfigured();

class VertifyDlg : public fw::CDialogImpl<VertifyDlg> {
public:
    enum { IDD = IDD_LICENSE_PAGE };

    BEGIN_MSG_MAP(VertifyDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
};
