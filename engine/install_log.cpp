#include "install_log.h"

#include <string>

FILE* OpenInstallLog(const char* path, const char* mode) { return _fsopen(path, mode, _SH_DENYNO); }

void WriteLogText(FILE* log, const WCHAR* text) {
    if (!log || !text) return;
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return;
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    std::fputs(narrow.c_str(), log);
}

void LogFolderFailure(const WCHAR* folder, int code) {
    FILE* log = OpenInstallLog(INSTALL_LOG_PATH, "a");
    if (!log) return;
    WriteLogText(log, folder);
    std::fprintf(log, "   %d\n", code);
    std::fclose(log);
}
