#include "machine_check.h"

#include <cstdio>

HANDLE TakeInstallerMutex(DWORD waitMs) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, INSTALLER_MUTEX_NAME);
    if (!mutex) return nullptr;
    DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited == WAIT_TIMEOUT) {
        std::fprintf(stderr, "velkan_setup: another install is running on this machine; waiting for it to finish...\n");
        waited = WaitForSingleObject(mutex, waitMs);
    }
    // An install that died holding the mutex leaves it abandoned: the machine is ours again.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return mutex;
    CloseHandle(mutex);
    return nullptr;
}

const char* CheckMachineWritable() {
    static char reason[200];
    HKEY software = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE"), 0, KEY_READ | KEY_WRITE, &software);
    if (status != ERROR_SUCCESS) {
        std::snprintf(reason, sizeof reason, "the registry cannot be opened for writing (error %ld)", static_cast<long>(status));
        return reason;
    }
    RegCloseKey(software);
    WCHAR folder[MAX_PATH], file[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n >= MAX_PATH || !GetTempFileNameW(folder, TEXT("vks"), 0, file)) {
        std::snprintf(reason, sizeof reason, "the machine's temporary folder cannot be written (error %lu)",
                      static_cast<unsigned long>(GetLastError()));
        return reason;
    }
    DeleteFileW(file);
    return nullptr;
}
