#include "previous_versions.h"

#include <cstring>
#include "app/install_session.h"
#include "app/package_manifest.h"
#include "fixed_text.h"
#include "folders.h"
#include "shortcuts.h"
#include "wide_path.h"

namespace {

const WCHAR kUninstallParent[] = TEXT("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
constexpr int kHeaderSize = 64;
constexpr int kNameSize = 128;

struct UninstallLog {
    WCHAR header[kHeaderSize + 1] = {};
    WCHAR name[kNameSize + 1] = {};
};

// Reads the header and key name of the first uninstall log found in the folder; false when
// there is none. Fields are taken up to their first NUL, as far as the file holds them.
bool ReadUninstallLog(const WCHAR* folder, UninstallLog& log) {
    WCHAR path[MAX_PATH];
    if (!JoinWide(path, MAX_PATH, {folder, TEXT("\\unins000.dat")}) || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        if (!JoinWide(path, MAX_PATH, {folder, TEXT("\\uninstall.dat")}) || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
            return false;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    char header[kHeaderSize + 1] = {};
    char name[kNameSize + 1] = {};
    DWORD read = 0;
    ReadFile(file, header, kHeaderSize, &read, nullptr);
    if (read == kHeaderSize) ReadFile(file, name, kNameSize, &read, nullptr);
    CloseHandle(file);
    AnsiToWide(header, log.header, kHeaderSize + 1);
    AnsiToWide(name, log.name, kNameSize + 1);
    return true;
}

// Names read from a log file in the install folder are plain names: one that reaches into
// another folder (or key) is not acted on.
bool IsPlainName(const WCHAR* name) {
    if (!name[0] || lstrcmpW(name, TEXT(".")) == 0 || lstrcmpW(name, TEXT("..")) == 0) return false;
    for (const WCHAR* p = name; *p; ++p) {
        if (*p == u'\\' || *p == u'/' || *p == u':') return false;
    }
    return true;
}

bool StartsWithInno(const WCHAR* header) {
    return header[0] == u'I' && header[1] == u'n' && header[2] == u'n' && header[3] == u'o';
}

}  // namespace

bool ReadPreviousInstallLocation() {
    WCHAR displayName[1000];
    WCHAR key[1000];
    if (!AnsiToWide(g_manifest->displayName, displayName, 1000) || !JoinWide(key, 1000, {kUninstallParent, displayName}))
        return false;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    // 260 bytes of text; the value may be stored without its terminator, so one more slot stays NUL.
    WCHAR location[131] = {};
    DWORD size = 260;
    LSTATUS status = RegQueryValueExW(handle, TEXT("InstallLocation"), nullptr, nullptr, reinterpret_cast<BYTE*>(location), &size);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS) return false;
    if (size == 260 && location[129] != 0) return false;  // 130 characters: longer than the path buffer allows
    char narrow[InstallSession::kPathSize] = {};
    if (!WideCharToMultiByte(CP_ACP, 0, location, -1, narrow, sizeof narrow, nullptr, nullptr)) return false;
    std::memcpy(InstallSession::installPath, narrow, sizeof narrow);
    return true;
}

void RemovePreviousUninstallEntries(const WCHAR* installFolder) {
    UninstallLog log;
    if (!ReadUninstallLog(installFolder, log)) return;
    DeleteUninstallKeys(log.name);
}

void DeleteUninstallKeys(const WCHAR* name) {
    if (!IsPlainName(name)) return;
    WCHAR key[MAX_PATH * 2];
    if (JoinWide(key, MAX_PATH * 2, {kUninstallParent, name})) RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
    if (JoinWide(key, MAX_PATH * 2, {kUninstallParent, name, TEXT("_is1")})) RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
}

void RemoveOldFiles() {
    const ManifestTable& list = g_manifest->cleanupList;
    for (int i = 0; i < list.count; ++i) {
        const char* entry = list.entries[i];
        if (entry[0] == '/') ++entry;
        char narrow[kPathBufferSize];
        WCHAR path[MAX_PATH];
        if (!FormatFixed(narrow, sizeof narrow, "%s%s", InstallSession::installPath, entry)) continue;
        if (!AnsiToWide(narrow, path, MAX_PATH)) continue;
        size_t length = std::strlen(entry);
        if (length > 0 && entry[length - 1] == '/') {
            if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) DeleteFolderTree(path);
        } else {
            DeleteFileW(path);
        }
    }
}

void RemovePreviousDesktopShortcuts() {
    WCHAR folder[MAX_PATH];
    if (!AnsiToWide(InstallSession::installPath, folder, MAX_PATH)) return;
    UninstallLog log;
    if (!ReadUninstallLog(folder, log)) return;
    WCHAR desktop[MAX_PATH];
    GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, desktop);
    WCHAR link[MAX_PATH];
    if (!StartsWithInno(log.header) && IsPlainName(log.header) && JoinWide(link, MAX_PATH, {desktop, TEXT("\\"), log.header}))
        DeleteFileW(link);
    if (IsPlainName(log.name) && JoinWide(link, MAX_PATH, {desktop, TEXT("\\"), log.name, TEXT(".lnk")})) DeleteFileW(link);
}
