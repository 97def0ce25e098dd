// The installer's entry point: picks the mode from the command line, then either installs
// silently (start the worker, wait for it, maybe start the client) or runs the wizard.
#include <cstdio>
#include <string>
#include "command_line.h"
#include "engine/companions.h"
#include "engine/install_worker.h"
#include "install_session.h"
#include "launch.h"
#include "package_manifest.h"
#include "ui_run.h"
#include "wide_string.h"

namespace {

void TraceArguments(int argc, WCHAR** argv) {
    WideString joined;
    for (int i = 0; i < argc; ++i) {
        joined += argv[i];
        joined += TEXT(' ');
    }
    OutputDebugStringW(joined.c_str());
}

void WaitForWorker() {
    while (!InstallSession::installDone.load(std::memory_order_acquire)) Sleep(1000);
}

// A path that cannot be installed to stops here, before anything on the machine changes.
int RefusePath(const char* why) {
    std::fprintf(stderr, "velkan_setup: %s; nothing was installed.\n", why);
    return 2;
}

int InstallToGivenPath(InstallMode mode, WCHAR** argv) {
    const WCHAR* pathArgument = argv[3];
    if (!*pathArgument) return RefusePath("the install folder argument is empty");
    if (!SetInstallPathFromArgument(pathArgument))
        return RefusePath("the install folder argument is too long for the installer's path buffer");
    ReportInstallEvent(g_manifest->statStartInstall);
    InstallSession::autoRun = false;
    int allowShortcutStep = mode == InstallMode::SilentPathLaunchShortcuts ? _wtoi(argv[5]) : 1;
    if (!StartInstallWorker(allowShortcutStep)) return RefusePath("the install could not be started");
    WaitForWorker();
    bool launch = mode == InstallMode::SilentPath ? g_manifest->launchAfterInstall : _wtoi(argv[4]) == 1;
    if (launch) LaunchInstalledClient(TEXT("velkan.exe"));
    return 2;
}

int InstallToDefaultFolder() {
    ReportInstallEvent(g_manifest->statStartInstall);
    if (!DiscoverDefaultInstallPath()) return RefusePath("the default install folder is too long for the installer's path buffer");
    InstallSession::autoRun = false;
    if (!StartInstallWorker(1)) return RefusePath("the install could not be started");
    WaitForWorker();
    if (g_manifest->launchAfterInstall) LaunchInstalledClient(TEXT("velkan.exe"));
    return 2;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
    InstallSession::Initialize();
    TraceArguments(__argc, __wargv);
    InstallMode mode = PickInstallMode(__argc, __wargv, g_manifest->silentByDefault);
    switch (mode) {
    case InstallMode::SilentPathLaunchShortcuts:
    case InstallMode::SilentPathLaunch:
    case InstallMode::SilentPath: return InstallToGivenPath(mode, __wargv);
    case InstallMode::SilentByDefault:
    case InstallMode::SilentDefaultFolder: return InstallToDefaultFolder();
    case InstallMode::Interactive: break;
    }
    RunInteractive(instance, commandLine, showCommand);
    return 2;
}
