#include "payload.h"

#include <cstring>
#include <vector>
#include "install_session.h"
#include "package_manifest.h"
#include "fixed_text.h"
#include "folders.h"
#include "install_result.h"
#include "wide_path.h"

namespace {

// Entries of the last payload step that could not be written whole, by table index.
std::vector<bool> g_entryFailed;

// Writes the whole resource; a file left short (a full disk) is removed again, so no truncated
// program or data file stays behind looking installed.
bool WriteWhole(HANDLE file, const void* data, DWORD size, const WCHAR* path) {
    DWORD written = 0;
    BOOL ok = data ? WriteFile(file, data, size, &written, nullptr) : FALSE;
    DWORD error = ok ? static_cast<DWORD>(ERROR_DISK_FULL) : GetLastError();
    if (!data) error = ERROR_RESOURCE_DATA_NOT_FOUND;
    if (ok && written == size) {
        if (CloseHandle(file)) return true;
        error = GetLastError();
    } else {
        CloseHandle(file);
    }
    DeleteFileW(path);
    SetLastError(error);
    return false;
}

// Replaces links on the way to a payload file below the install folder (from `from` on): the
// payload goes into the install folder itself, never through a link to somewhere else.
void RemoveLinksOnPath(const WCHAR* path, int from) {
    WCHAR prefix[MAX_PATH];
    for (int i = from; path[i]; ++i) {
        if (path[i] != u'/' && path[i] != u'\\') continue;
        lstrcpynW(prefix, path, i + 1);
        RemoveLink(prefix);
    }
    RemoveLink(path);
}

}  // namespace

bool ExtractResourceToFile(int id, const WCHAR* type, const WCHAR* path) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!resource) {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    }
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* data = LockResource(loaded);
    DWORD size = SizeofResource(nullptr, resource);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool whole = WriteWhole(file, data, size, path);
    FreeResource(loaded);
    return whole;
}

bool FileHoldsResource(HANDLE file, int id, const WCHAR* type) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!resource) return false;
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
    DWORD size = SizeofResource(nullptr, resource);
    if (!data || SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0) return false;
    BYTE buffer[65536];
    DWORD offset = 0;
    while (offset < size) {
        DWORD want = size - offset < sizeof buffer ? size - offset : static_cast<DWORD>(sizeof buffer);
        DWORD got = 0;
        if (!ReadFile(file, buffer, want, &got, nullptr) || got != want) return false;
        if (std::memcmp(buffer, data + offset, got) != 0) return false;
        offset += got;
    }
    DWORD extra = 0;
    BYTE probe;
    return ReadFile(file, &probe, 1, &extra, nullptr) && extra == 0;
}

void ExtractPayload() {
    const ManifestTable& table = g_manifest->payloadFileTable;
    g_entryFailed.assign(static_cast<size_t>(table.count), false);
    WCHAR folder[MAX_PATH];
    int folderLength = AnsiToWide(InstallSession::installPath, folder, MAX_PATH) ? lstrlenW(folder) : 0;
    for (int i = 0; i < table.count; ++i) {
        char narrow[kPathBufferSize];
        WCHAR wide[MAX_PATH];
        // The install-folder guard keeps every entry within the buffers; should one still not
        // fit, it is reported, never written somewhere shortened.
        if (!FormatFixed(narrow, sizeof narrow, "%s%s", InstallSession::installPath, table.entries[i]) ||
            !AnsiToWide(narrow, wide, MAX_PATH)) {
            WCHAR entry[MAX_PATH];
            AnsiToWide(table.entries[i], entry, MAX_PATH);
            RecordInstallFailure(entry, ERROR_FILENAME_EXCED_RANGE);
            g_entryFailed[static_cast<size_t>(i)] = true;
            continue;
        }
        RemoveLinksOnPath(wide, folderLength);
        bool written = CreateFolderChain(wide) && ExtractResourceToFile(kPayloadResourceBase + i, PAYLOAD_RESOURCE_TYPE, wide);
        if (!written) {
            RecordInstallFailure(wide, GetLastError());
            g_entryFailed[static_cast<size_t>(i)] = true;
        }
    }
}

bool IsPayloadFileIntact(const char* relativeName) {
    const ManifestTable& table = g_manifest->payloadFileTable;
    for (int i = 0; i < table.count && static_cast<size_t>(i) < g_entryFailed.size(); ++i) {
        if (g_entryFailed[static_cast<size_t>(i)] && lstrcmpiA(table.entries[i], relativeName) == 0) return false;
    }
    return true;
}
