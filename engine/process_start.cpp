// Starting companion programs.
#include <cstring>
#include "companions.h"
#include "wide_path.h"

namespace {

constexpr DWORD kWaitAnsi = 1000;
constexpr size_t kAnsiCommandSize = 1200;

// Starts a command line in a new console with a normally shown window and the installer's
// current folder, and waits for it at most `wait` milliseconds.
void StartAndWait(LPWSTR commandLine, DWORD wait) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &info))
        return;
    WaitForSingleObject(info.hProcess, wait);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

}  // namespace

void RunCommandLine(LPWSTR commandLine, DWORD waitMs) { StartAndWait(commandLine, waitMs); }

// The ANSI command is converted from code page 936 as CreateProcessA would do it.
void RunCommandLineAnsi(const char* commandLine) {
    if (std::strlen(commandLine) >= kAnsiCommandSize) return;
    WCHAR wide[kAnsiCommandSize];
    if (AnsiToWide(commandLine, wide, kAnsiCommandSize)) StartAndWait(wide, kWaitAnsi);
}
