#include "uninstall_record.h"

#include <cstring>
#include "app/package_manifest.h"
#include "fixed_text.h"
#include "install_log.h"
#include "wide_path.h"

void WriteUninstallRecord(const WCHAR* installFolder) {
    FILE* log = OpenInstallLog(INSTALL_LOG_PATH_RECORD, "w");
    WCHAR recordPath[MAX_PATH];
    bool fits = JoinWide(recordPath, MAX_PATH, {installFolder, TEXT("\\uninstall.dat")});
    if (fits && GetFileAttributesW(recordPath) != INVALID_FILE_ATTRIBUTES) {
        if (log) std::fputs("path file exit\n", log);
        DeleteFileW(recordPath);
    }
    FILE* record = fits ? _wfsopen(recordPath, TEXT("wb"), _SH_DENYNO) : nullptr;
    DWORD error = fits ? GetLastError() : static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE);
    if (log) {
        WriteLogText(log, fits ? recordPath : installFolder);
        std::fputs("\n", log);
    }
    if (!record) {
        if (log) {
            std::fputs("open failed\n", log);
            std::fprintf(log, "error code   %d\n", static_cast<int>(error));
            std::fclose(log);
        }
        return;
    }
    if (log) std::fputs("create file succeed\n", log);

    char name[kRecordNameField] = {};
    char display[kRecordTextField] = {};
    FormatFixed(name, sizeof name, "%s.lnk", g_manifest->shortcutName);
    std::strncpy(display, g_manifest->displayName, sizeof display - 1);
    std::fwrite(name, 1, sizeof name, record);
    std::fwrite(display, 1, sizeof display, record);
    const ManifestTable& commands = g_manifest->uninstallCommandList;
    for (int k = 0; k < commands.count; ++k) {
        char field[kRecordTextField] = {};
        // Each field keeps a terminator even if an entry were longer than the field.
        std::strncpy(field, commands.entries[k], sizeof field - 1);
        std::fwrite(field, 1, sizeof field, record);
    }
    std::fclose(record);
    Sleep(200);
    if (log) std::fclose(log);
}
