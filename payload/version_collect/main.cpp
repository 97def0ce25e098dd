// VersionCollect.exe, the statistics reporter: each run is one report (its arguments), kept in a
// spool file of the machine until it is sent.
#include <cstdio>
#include <string>
#include "win32.h"

int wmain(int, WCHAR**) {
    WCHAR data[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(u"ProgramData", data, MAX_PATH);
    std::u16string folder = (n && n < MAX_PATH) ? std::u16string(data, n) : std::u16string(u"C:\\ProgramData");
    folder += u"\\Velkan";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::u16string spool = folder + u"\\reports.log";
    FILE* f = _wfsopen(spool.c_str(), u"a", _SH_DENYNO);
    if (!f) return 1;
    SYSTEMTIME now;
    GetLocalTime(&now);
    LPWSTR line = GetCommandLineW();
    // The program part is left out: a report is its arguments.
    if (*line == u'"') {
        ++line;
        while (*line && *line != u'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != u' ') ++line;
    }
    while (*line == u' ') ++line;
    int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    std::string args(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, line, -1, args.data(), size, nullptr, nullptr);
    std::fprintf(f, "%04u-%02u-%02u %02u:%02u:%02u %s\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond, args.c_str());
    std::fclose(f);
    return 0;
}
