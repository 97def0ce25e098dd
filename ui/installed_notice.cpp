// The installed notice as the install worker asks for it. This definition takes the place of the
// engine's stand-in (which answers "no icons") in every program linked with the windows.
#include "install_worker.h"
#include "setup_dlg.h"

int ShowInstalledNotice() {
    CSetupDlg notice;
    return static_cast<int>(notice.DoModal(nullptr));
}
