#include "launch.h"

#include "engine/fixed_text.h"
#include "install_session.h"

void LaunchInstalledClient(const WCHAR* fileName) {
    AppendFixed(InstallSession::installPath, InstallSession::kPathSize, "\\");
    WCHAR program[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, InstallSession::installPath, -1, program, MAX_PATH)) return;
    if (lstrlenW(program) + lstrlenW(fileName) >= MAX_PATH) return;
    lstrcatW(program, fileName);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = 1;  // SW_SHOWNORMAL
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}
