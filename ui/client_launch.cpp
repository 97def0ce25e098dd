#include "client_launch.h"

#include "package_manifest.h"

namespace {

ClientLauncher g_launcher = nullptr;

}  // namespace

void SetClientLauncher(ClientLauncher launcher) { g_launcher = launcher; }

void LaunchClientAfterInstall() {
    if (g_manifest->launchAfterInstall && g_launcher) g_launcher(TEXT("velkan.exe"));
}
