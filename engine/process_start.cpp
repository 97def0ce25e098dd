// Starting programs.
#include "process_start.h"

#include <cstring>
#include "wide_path.h"

namespace {

constexpr DWORD kWaitAnsi = 1000;
constexpr size_t kAnsiCommandSize = 1200;

}  // namespace

bool StartProgram(const WCHAR* program, LPWSTR commandLine, const WCHAR* folder, DWORD waitMs) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, folder, &startup, &info))
        return false;
    if (waitMs) WaitForSingleObject(info.hProcess, waitMs);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

void RunCommandLine(LPWSTR commandLine, DWORD waitMs) { StartProgram(nullptr, commandLine, nullptr, waitMs); }

// The ANSI command is converted from code page 936 as CreateProcessA would do it.
void RunCommandLineAnsi(const char* commandLine) {
    if (std::strlen(commandLine) >= kAnsiCommandSize) return;
    WCHAR wide[kAnsiCommandSize];
    if (AnsiToWide(commandLine, wide, kAnsiCommandSize)) RunCommandLine(wide, kWaitAnsi);
}
