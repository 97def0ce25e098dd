#include "vertify_dlg.h"

#include "package_manifest.h"

bool IsLicensePageConfigured() {
    const PackageManifest& m = *g_manifest;
    return m.webPageUrl && m.webPageUrl[0] && m.webPageMode && m.webPageMode[0];
}

LRESULT VertifyDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    MoveWindow(0, 0, 450, 300, FALSE);
    return TRUE;
}
