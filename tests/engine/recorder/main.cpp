// A stand-in for the companion programs: appends its command line to C:\recorder.log.
#include <cstdio>
#include "win32.h"

int wmain(int, WCHAR**) {
    FILE* log = _fsopen("C:\\recorder.log", "ab", _SH_DENYNO);
    if (!log) return 1;
    int size = WideCharToMultiByte(CP_UTF8, 0, GetCommandLineW(), -1, nullptr, 0, nullptr, nullptr);
    char* text = new char[static_cast<size_t>(size)];
    WideCharToMultiByte(CP_UTF8, 0, GetCommandLineW(), -1, text, size, nullptr, nullptr);
    std::fprintf(log, "%s\n", text);
    delete[] text;
    std::fclose(log);
    return 0;
}
