// Moving and renaming files and folders.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include "kernel_internal.h"

using namespace winhost;

extern "C" BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (!from) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return Fail(ERROR_NOT_SUPPORTED, FALSE);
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
