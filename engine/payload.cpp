#include "payload.h"

#include <cstring>
#include "app/install_session.h"
#include "app/package_manifest.h"
#include "fixed_text.h"
#include "folders.h"
#include "wide_path.h"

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
    DWORD written = 0;
    if (!data || !WriteFile(file, data, size, &written, nullptr)) {
        CloseHandle(file);
        return false;
    }
    CloseHandle(file);
    FreeResource(loaded);
    return true;
}

void ExtractPayload() {
    const ManifestTable& table = g_manifest->payloadFileTable;
    for (int i = 0; i < table.count; ++i) {
        char narrow[kPathBufferSize];
        WCHAR wide[MAX_PATH];
        // An entry whose full path would not fit the path buffers is not written.
        if (!FormatFixed(narrow, sizeof narrow, "%s%s", InstallSession::installPath, table.entries[i])) continue;
        if (!AnsiToWide(narrow, wide, MAX_PATH)) continue;
        CreateFolderChain(wide);
        ExtractResourceToFile(kPayloadResourceBase + i, PAYLOAD_RESOURCE_TYPE, wide);
    }
}
