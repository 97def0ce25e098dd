// Folders: creating and removing them, free space, the system folders and temporary files.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include "disk_space.h"
#include "kernel_internal.h"

using namespace winhost;

namespace {
// CreateDirectory leaves room for an 8.3 file name below the new folder.
constexpr size_t kMaxFolderPath = MAX_PATH - 12;
}

extern "C" BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::string host;
    std::u16string full;
    if (DWORD err = ResolvePath(name, host, &full)) return Fail(err == ERROR_FILENAME_EXCED_RANGE ? ERROR_FILENAME_EXCED_RANGE : err, FALSE);
    while (full.size() > 3 && full.back() == u'\\') full.pop_back();
    if (full.size() == 3) return Fail(ERROR_ACCESS_DENIED, FALSE);  // a drive's root
    if (full.size() > kMaxFolderPath) return Fail(ERROR_FILENAME_EXCED_RANGE, FALSE);
    struct stat st;
    if (lstat(host.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (mkdir(host.c_str(), 0755) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
        return Fail(ErrorFromErrno(errno), FALSE);
    }
    return TRUE;
}

extern "C" BOOL WINAPI CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    return CreateDirectoryW(FromAnsiArg(name).c_str(), sa);
}

extern "C" BOOL WINAPI RemoveDirectoryW(LPCWSTR name) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::string host;
    std::u16string full;
    if (DWORD err = ResolvePath(name, host, &full)) return Fail(err, FALSE);
    while (full.size() > 3 && full.back() == u'\\') full.pop_back();
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return Fail(MissingError(host), FALSE);
    // A folder link goes by itself; what it points at is not touched.
    if (S_ISLNK(st.st_mode)) {
        if (!HostPathIsFolderLink(host)) return Fail(ERROR_DIRECTORY, FALSE);
        if (unlink(host.c_str()) != 0) return Fail(ErrorFromErrno(errno), FALSE);
        return TRUE;
    }
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
    // A folder that is the current folder of the process is in use.
    WCHAR current[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    if (n > 0 && n < MAX_PATH && EqualsNoCase(std::u16string_view(current, n), full))
        return Fail(ERROR_SHARING_VIOLATION, FALSE);
    if (full.size() == 3) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (rmdir(host.c_str()) != 0) return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno), FALSE);
    return TRUE;
}

extern "C" BOOL WINAPI RemoveDirectoryA(LPCSTR name) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    return RemoveDirectoryW(FromAnsiArg(name).c_str());
}

extern "C" BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR dir, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                           PULARGE_INTEGER totalFree) {
    WCHAR current[MAX_PATH];
    if (!dir) {
        if (!GetCurrentDirectoryW(MAX_PATH, current)) return FALSE;
        dir = current;
    }
    std::string host;
    if (DWORD err = ResolvePath(dir, host)) return Fail(err, FALSE);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
    uint64_t limitedTotal = 0, limitedFree = 0;
    if (LimitedDriveSpace(LimitedDriveOfHost(host), limitedTotal, limitedFree)) {
        // A drive machine.ini limits: the per-user quota is not modelled, so both free counts agree.
        if (freeToCaller) freeToCaller->QuadPart = limitedFree;
        if (total) total->QuadPart = limitedTotal;
        if (totalFree) totalFree->QuadPart = limitedFree;
        return TRUE;
    }
    struct statvfs vfs;
    if (statvfs(host.c_str(), &vfs) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    if (freeToCaller) freeToCaller->QuadPart = static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize;
    if (total) total->QuadPart = static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize;
    if (totalFree) totalFree->QuadPart = static_cast<ULONGLONG>(vfs.f_bfree) * vfs.f_frsize;
    return TRUE;
}

extern "C" BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR dir, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                           PULARGE_INTEGER totalFree) {
    std::u16string wide = FromAnsiArg(dir);
    return GetDiskFreeSpaceExW(dir ? wide.c_str() : nullptr, freeToCaller, total, totalFree);
}

namespace {
UINT CopyFolder(const char16_t* text, LPWSTR buffer, UINT size) {
    UINT len = static_cast<UINT>(lstrlenW(text));
    if (!buffer || size < len + 1) return len + 1;
    lstrcpyW(buffer, text);
    return len;
}
}  // namespace

extern "C" UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return CopyFolder(u"C:\\Windows", buffer, size); }

extern "C" UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    return CopyFolder(u"C:\\Windows\\system32", buffer, size);
}

// The first of TMP, TEMP, USERPROFILE and the Windows folder, with a trailing backslash.
extern "C" DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
    WCHAR value[MAX_PATH];
    std::u16string path;
    for (const char16_t* name : {u"TMP", u"TEMP", u"USERPROFILE"}) {
        DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
        if (n > 0 && n < MAX_PATH) {
            path.assign(value, n);
            break;
        }
    }
    if (path.empty()) path = u"C:\\Windows";
    std::u16string full;
    if (FullWindowsPath(path, full, Wildcards::Refuse) == ERROR_SUCCESS) path = full;
    if (path.back() != u'\\') path += u'\\';
    if (!buffer || size < path.size() + 1) return static_cast<DWORD>(path.size() + 1);
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

extern "C" DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) {
    WCHAR wide[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, wide);
    if (n == 0 || n > MAX_PATH) return n;
    std::string ansi = Utf16ToAnsi(std::u16string_view(wide, n));
    if (!buffer || size < ansi.size() + 1) return static_cast<DWORD>(ansi.size() + 1);
    std::copy(ansi.begin(), ansi.end(), buffer);
    buffer[ansi.size()] = 0;
    return static_cast<DWORD>(ansi.size());
}

// The name is the folder, up to three characters of the prefix, the number in hexadecimal and
// ".tmp". With `unique` 0 the number is chosen and the file created empty; otherwise the name
// is only formed and `unique` returned. The folder leaves room for the 14 characters of a name
// (ERROR_BUFFER_OVERFLOW) and must exist when a file is created (ERROR_DIRECTORY).
extern "C" UINT WINAPI GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR out) {
    if (!path || !out) return Fail(ERROR_INVALID_PARAMETER, 0u);
    std::u16string base(path);
    if (base.size() > MAX_PATH - 14) return Fail(ERROR_BUFFER_OVERFLOW, 0u);
    if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
    if (prefix) base += std::u16string(prefix).substr(0, 3);
    auto form = [&](UINT number) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
        return base + Utf8ToUtf16(hex) + u".tmp";
    };
    if (unique) {
        std::u16string name = form(unique);
        if (name.size() > MAX_PATH - 1) return Fail(ERROR_FILENAME_EXCED_RANGE, 0u);
        lstrcpyW(out, name.c_str());
        return unique;
    }
    {
        std::string host;
        struct stat st;
        if (ResolvePath(path, host) != ERROR_SUCCESS || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Fail(ERROR_DIRECTORY, 0u);
    }
    UINT start = (GetTickCount() ^ static_cast<UINT>(getpid() << 4)) & 0xFFFF;
    for (UINT i = 0; i < 0x10000; ++i) {
        UINT number = (start + i) & 0xFFFF;
        if (number == 0) continue;
        std::u16string name = form(number);
        if (name.size() > MAX_PATH - 1) return Fail(ERROR_FILENAME_EXCED_RANGE, 0u);
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            lstrcpyW(out, name.c_str());
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return 0;
    }
    return Fail(ERROR_FILE_EXISTS, 0u);
}

extern "C" UINT WINAPI GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) {
    if (!path || !out) return Fail(ERROR_INVALID_PARAMETER, 0u);
    WCHAR wide[MAX_PATH];
    std::u16string wpath = FromAnsiArg(path), wprefix = FromAnsiArg(prefix);
    UINT n = GetTempFileNameW(wpath.c_str(), prefix ? wprefix.c_str() : nullptr, unique, wide);
    if (n) {
        std::string ansi = Utf16ToAnsi(wide);
        lstrcpynA(out, ansi.c_str(), MAX_PATH);
    }
    return n;
}
