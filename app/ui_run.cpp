#include "ui_run.h"

#include <cstdio>
#include "command_line.h"
#include "statistics.h"
#include "framework.h"
#include "launch.h"
#include "notices.h"
#include "package_manifest.h"
#include "client_launch.h"
#include "installer_exit.h"
#include "running_client_prompt.h"
#include "third_main_dlg.h"

namespace {

// Held open for the whole run: a second wizard finds it and gives way.
constexpr const WCHAR* kSingleInstanceMutex = TEXT("OnlyOneQMT");

// The start report runs the reporter and waits for it (up to three seconds); the first window
// does not wait for that.
DWORD WINAPI ReportStart(LPVOID) {
    ReportInstallEvent(g_manifest->statStartInstall);
    return 0;
}

}  // namespace

// The welcome page is not built yet: the wizard goes straight to the progress page, which
// installs into the default folder and ends the process from its finish box.
int RunInteractive(HINSTANCE instance, LPWSTR, int) {
    if (!DiscoverDefaultInstallPath()) {
        std::fprintf(stderr, "velkan_setup: the default install folder is too long for the installer's path buffer; "
                             "nothing was installed.\n");
        return 2;
    }
    HANDLE running = ::CreateMutexW(nullptr, FALSE, kSingleInstanceMutex);
    if (running && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(running);
        ShowAlreadyRunningNotice();
        return 0;
    }
    fw::g_module.Init(instance);
    SetClientLauncher(LaunchInstalledClient);
    if (HANDLE reporter = ::CreateThread(nullptr, 0, ReportStart, nullptr, 0, nullptr))
        ::CloseHandle(reporter);
    else
        ReportStart(nullptr);
    // A running client holds files the install replaces: it is asked to close first, and a user
    // who keeps it ends the installer as every way out of the wizard does.
    if (CloseRunningClient()) {
        EndInstallerProcess(0);
        fw::g_module.Term();
        return 0;
    }
    int code;
    {
        ThirdMainDlg page;
        code = static_cast<int>(page.DoModal(nullptr));
    }
    fw::g_module.Term();
    return code;
}
