// velkan.exe, the accelerator client. On start it notes in its log folder that it started and
// with which entry code: the links start it with -e=N (1 desktop, 4 start menu, 5 Quick Launch
// and taskbar), the installer with none.
#include <cstdio>
#include <string>
#include "win32.h"

namespace {

std::u16string ProgramFolder() {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string p(path, n < MAX_PATH ? n : 0);
    return p.substr(0, p.rfind(u'\\'));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    std::u16string logFolder = ProgramFolder() + u"\\log";
    CreateDirectoryW(logFolder.c_str(), nullptr);
    std::u16string logPath = logFolder + u"\\client.log";
    FILE* log = _wfsopen(logPath.c_str(), u"a", _SH_DENYNO);
    if (!log) return 1;
    SYSTEMTIME now;
    GetLocalTime(&now);
    int size = WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, nullptr, 0, nullptr, nullptr);
    std::string args(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, args.data(), size, nullptr, nullptr);
    int entryCode = 0;
    for (int i = 1; i < __argc; ++i) {
        const WCHAR* a = __wargv[i];
        if (a[0] == u'-' && a[1] == u'e' && a[2] == u'=') entryCode = _wtoi(a + 3);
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
