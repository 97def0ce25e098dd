// Moving and renaming files and folders, now or at the machine's next restart.
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <vector>
#include "kernel_internal.h"

using namespace winhost;

namespace {

const char16_t* const kSessionManagerKey = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char16_t* const kPendingValue = u"PendingFileRenameOperations";

// Appends one operation to PendingFileRenameOperations, the REG_MULTI_SZ list of pairs Windows
// carries out at restart: the source as "\??\C:\...", then the target the same way ("!" in front
// when it may be replaced) or an empty string for a deletion. Only the source must exist now; it
// may be read-only or in use, which is what delaying is for.
BOOL RecordDelayedMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
    std::string srcHost, dstHost;
    std::u16string src, dst;
    if (DWORD err = ResolvePath(from, srcHost, &src)) return Fail(err, FALSE);
    struct stat st;
    if (lstat(srcHost.c_str(), &st) != 0) return Fail(MissingError(srcHost), FALSE);
    std::u16string target;
    if (to) {
        if (DWORD err = ResolvePath(to, dstHost, &dst)) return Fail(err, FALSE);
        target = std::u16string(flags & MOVEFILE_REPLACE_EXISTING ? u"!" : u"") + u"\\??\\" + dst;
    }
    // One writer at a time: the value is read, extended and written back.
    int lock = open((RunFolder() + "/pending-moves.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    HKEY key;
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, nullptr, 0,
                                 KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) {
        std::u16string data;
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(key, kPendingValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ &&
            size >= sizeof(WCHAR)) {
            data.resize(size / sizeof(WCHAR));
            if (RegQueryValueExW(key, kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
                data.clear();
            data.resize(size / sizeof(WCHAR));
        }
        // The list ends in an extra NUL; the new pair goes before it. Empty targets inside the
        // list are part of it, so the end is found from the size, not from the first empty string.
        if (!data.empty() && data.back() == u'\0') data.pop_back();
        data += u"\\??\\" + src + u'\0' + target + u'\0' + u'\0';
        rc = RegSetValueExW(key, kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size() * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    if (lock >= 0) close(lock);
    if (rc != ERROR_SUCCESS) return Fail(static_cast<DWORD>(rc), FALSE);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (!from) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
        if (flags & MOVEFILE_COPY_ALLOWED) return Fail(ERROR_INVALID_PARAMETER, FALSE);
        return RecordDelayedMove(from, to, flags);
    }
    if (!to) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::string src, dst;
    if (DWORD err = ResolvePath(from, src)) return Fail(err, FALSE);
    if (DWORD err = ResolvePath(to, dst)) return Fail(err, FALSE);
    struct stat st;
    if (lstat(src.c_str(), &st) != 0) return Fail(MissingError(src), FALSE);
    if (HostFileIsBusyForDelete(src)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
    struct stat dt;
    if (lstat(dst.c_str(), &dt) == 0 && !(st.st_dev == dt.st_dev && st.st_ino == dt.st_ino)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(dt.st_mode)) return Fail(ERROR_ALREADY_EXISTS, FALSE);
        if (!(dt.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    }
    if (rename(src.c_str(), dst.c_str()) != 0) {
        if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
            if (!CopyFileW(from, to, FALSE)) return FALSE;
            return DeleteFileW(from);
        }
        return Fail(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : ErrorFromErrno(errno), FALSE);
    }
    return TRUE;
}

extern "C" BOOL WINAPI MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!from) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::u16string wideTo = FromAnsiArg(to);
    return MoveFileExW(FromAnsiArg(from).c_str(), to ? wideTo.c_str() : nullptr, flags);
}
