#include "install_log.h"

#include <string>
#include "install_folder.h"
#include "install_result.h"

FILE* OpenInstallLog(const char* path, const char* mode) { return _fsopen(path, mode, _SH_DENYNO); }

void WriteLogText(FILE* log, const WCHAR* text) {
    if (!log || !text) return;
    int size = WideCharToMultiByte(kInstallerCodePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return;
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(kInstallerCodePage, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    std::fputs(narrow.c_str(), log);
}

void LogFolderFailure(const WCHAR* folder, int code) {
    const DWORD error = GetLastError();  // the caller's error outlives the logging
    FILE* log = OpenInstallLog(INSTALL_LOG_PATH, "a");
    if (log) {
        WriteLogText(log, folder);
        std::fprintf(log, "   %d\n", code);
        std::fclose(log);
    }
    SetLastError(error);
}

void LogInstallFailures(int count) {
    if (count <= 0) return;
    FILE* log = OpenInstallLog(INSTALL_LOG_PATH, "a");
    if (!log) return;
    for (int i = 0; i < count; ++i) {
        DWORD error = 0;
        const WCHAR* what = InstallFailureItem(i, &error);
        if (!what) break;
        std::fputs("not installed: ", log);
        WriteLogText(log, what);
        std::fprintf(log, "   %d\n", static_cast<int>(error));
    }
    std::fclose(log);
}
