// Starting companion programs.
#include <cstring>
#include "companions.h"

namespace {
constexpr DWORD kWaitWide = 3000;
constexpr DWORD kWaitAnsi = 1000;
constexpr size_t kAnsiCommandSize = 1200;
}  // namespace

void RunCommandLine(LPWSTR commandLine) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &info))
        return;
    WaitForSingleObject(info.hProcess, kWaitWide);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

void RunCommandLineAnsi(const char* commandLine) {
    if (std::strlen(commandLine) >= kAnsiCommandSize) return;
    char buffer[kAnsiCommandSize];
    std::strcpy(buffer, commandLine);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, buffer, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &info))
        return;
    WaitForSingleObject(info.hProcess, kWaitAnsi);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}
