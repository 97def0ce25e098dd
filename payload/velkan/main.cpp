// velkan.exe, the accelerator client. On start it notes in its log folder that it started and
// with which command line (the links give it an entry code such as -e=2), then ends.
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
    std::fprintf(log, "%04u-%02u-%02u %02u:%02u:%02u started, arguments: %s\n", now.wYear, now.wMonth, now.wDay,
                 now.wHour, now.wMinute, now.wSecond, args.c_str());
    std::fclose(log);
    return 0;
}
