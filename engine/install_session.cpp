#include "install_session.h"

#include <cstring>
#include "package_manifest.h"

namespace InstallSession {

char installPath[kPathSize];
bool createShortcuts = true;
bool autoRun = true;
std::atomic<bool> installDone{false};
int offerCount = 0;
int offerChecked[5];

void Initialize() {
    std::memcpy(installPath, g_manifest->defaultInstallPath, kPathSize);
    installPath[kPathSize - 1] = '\0';
    createShortcuts = true;
    autoRun = g_manifest->autoRunDefault;
    installDone.store(false);
    offerCount = 0;
    for (int i = 0; i < kAddOnSlots; ++i) offerChecked[i] = g_manifest->addOnOffers[i].checked;
}

}  // namespace InstallSession
