// Add-on programs offered on the custom-install page: ticked ones run, shown and unticked ones
// are reported as declined.
#include "app/install_session.h"
#include "app/package_manifest.h"
#include "companions.h"
#include "fixed_text.h"

void RunAddOnOffers() {
    for (int i = 0; i < kAddOnSlots; ++i) {
        const AddOnOffer& offer = g_manifest->addOnOffers[i];
        if (InstallSession::offerChecked[i] != 0) {
            char command[1200];
            if (FormatFixed(command, sizeof command, "%s\\%s", InstallSession::installPath, offer.program))
                RunCommandLineAnsi(command);
        } else if (i >= InstallSession::offerCount) {
            break;
        } else {
            ReportAddOnDeclined(offer.reportArgument);
        }
    }
}
