// velkan.exe, the accelerator client. On start it notes in its log folder that it started and
// with which entry code: the links start it with -e=N (1 desktop, 4 start menu, 5 Quick Launch
// and taskbar), the installer with none.
#include <cstdio>
#include <string>
#include "win32.h"
#include "wide_string.h"

namespace {

WideString ProgramFolder() {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    WideString p(path, n < MAX_PATH ? n : 0);
    return p.substr(0, p.rfind(TEXT('\\')));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    WideString logFolder = ProgramFolder() + TEXT("\\log");
    CreateDirectoryW(logFolder.c_str(), nullptr);
    WideString logPath = logFolder + TEXT("\\client.log");
    FILE* log = _wfsopen(logPath.c_str(), TEXT("a"), _SH_DENYNO);
    if (!log) return 1;
    SYSTEMTIME now;
    GetLocalTime(&now);
    int size = WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, nullptr, 0, nullptr, nullptr);
    std::string args(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, args.data(), size, nullptr, nullptr);
    int entryCode = 0;
    for (int i = 1; i < __argc; ++i) {
        const WCHAR* a = __wargv[i];
        if (a[0] == TEXT('-') && a[1] == TEXT('e') && a[2] == TEXT('=')) entryCode = _wtoi(a + 3);
    }
    std::fprintf(log, "%04u-%02u-%02u %02u:%02u:%02u started", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
    if (entryCode) {
        std::fprintf(log, " with entry code %d", entryCode);
    } else {
        std::fprintf(log, " without an entry code");
    }
    std::fprintf(log, " (arguments: %s)\n", args.c_str());
    std::fclose(log);
    return 0;
}
