// The runtime library pieces: the argument vector, _fsopen/_wfsopen streams over the layer's
// files (share modes and read-only honoured, text mode writing CR LF) and _wtoi.
#include <cerrno>
#include <cstring>
#include "kernel_internal.h"

extern "C" {
int __argc = 0;
WCHAR** __wargv = nullptr;
}

namespace {

struct Stream {
    HANDLE file;
    bool text;
};

ssize_t StreamRead(void* cookie, char* buf, size_t size) {
    auto* s = static_cast<Stream*>(cookie);
    DWORD n = 0;
    if (!ReadFile(s->file, buf, static_cast<DWORD>(size), &n, nullptr)) {
        errno = EIO;
        return -1;
    }
    if (!s->text) return n;
    // CR LF reads as LF. A CR at the end of one read followed by LF in the next stays a CR.
    size_t out = 0;
    for (DWORD i = 0; i < n; ++i) {
        if (buf[i] == '\r' && i + 1 < n && buf[i + 1] == '\n') continue;
        buf[out++] = buf[i];
    }
    return static_cast<ssize_t>(out);
}

ssize_t StreamWrite(void* cookie, const char* buf, size_t size) {
    auto* s = static_cast<Stream*>(cookie);
    if (!s->text) {
        if (!WriteFile(s->file, buf, static_cast<DWORD>(size), nullptr, nullptr)) {
            errno = EIO;
            return -1;
        }
        return static_cast<ssize_t>(size);
    }
    std::string out;
    out.reserve(size + size / 16);
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] == '\n') out.push_back('\r');
        out.push_back(buf[i]);
    }
    if (!WriteFile(s->file, out.data(), static_cast<DWORD>(out.size()), nullptr, nullptr)) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

int StreamSeek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<Stream*>(cookie);
    LONG high = static_cast<LONG>(*offset >> 32);
    DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
    DWORD low = SetFilePointer(s->file, static_cast<LONG>(*offset & 0xFFFFFFFF), &high, method);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
        errno = EINVAL;
        return -1;
    }
    *offset = (static_cast<off64_t>(high) << 32) | low;
    return 0;
}

int StreamClose(void* cookie) {
    auto* s = static_cast<Stream*>(cookie);
    CloseHandle(s->file);
    delete s;
    return 0;
}

int ErrnoFromError(DWORD err) {
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EIO;
    }
}

FILE* OpenStream(const std::u16string& path, const char* mode, int shareFlag) {
    bool plus = std::strchr(mode, '+') != nullptr;
    bool binary = std::strchr(mode, 'b') != nullptr;
    DWORD access = 0, creation = 0;
    switch (mode[0]) {
    case 'r':
        access = GENERIC_READ | (plus ? GENERIC_WRITE : 0);
        creation = OPEN_EXISTING;
        break;
    case 'w':
        access = GENERIC_WRITE | (plus ? GENERIC_READ : 0);
        creation = CREATE_ALWAYS;
        break;
    case 'a':
        access = FILE_APPEND_DATA | (plus ? GENERIC_READ : 0);
        creation = OPEN_ALWAYS;
        break;
    default: errno = EINVAL; return nullptr;
    }
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (shareFlag == _SH_DENYRW) share = 0;
    if (shareFlag == _SH_DENYWR) share = FILE_SHARE_READ;
    if (shareFlag == _SH_DENYRD) share = FILE_SHARE_WRITE;
    HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoFromError(GetLastError());
        return nullptr;
    }
    auto* s = new Stream{file, !binary};
    cookie_io_functions_t io{StreamRead, StreamWrite, StreamSeek, StreamClose};
    const char* hostMode = mode[0] == 'r' ? (plus ? "r+" : "r") : mode[0] == 'w' ? (plus ? "w+" : "w") : (plus ? "a+" : "a");
    FILE* f = fopencookie(s, hostMode, io);
    if (!f) StreamClose(s);
    return f;
}

}  // namespace

extern "C" FILE* _fsopen(const char* path, const char* mode, int shareFlag) {
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    return OpenStream(winhost::AnsiToUtf16(path), mode, shareFlag);
}

extern "C" FILE* _wfsopen(const WCHAR* path, const WCHAR* mode, int shareFlag) {
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    return OpenStream(path, winhost::Utf16ToUtf8(mode).c_str(), shareFlag);
}

extern "C" int _wtoi(const WCHAR* text) {
    if (!text) return 0;
    while (*text == u' ' || *text == u'\t') ++text;
    bool negative = false;
    if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
    long long value = 0;
    while (*text >= u'0' && *text <= u'9') {
        value = value * 10 + (*text++ - u'0');
        if (value > 0x80000000LL) value = 0x80000000LL;
    }
    value = negative ? -value : value;
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    return static_cast<int>(value);
}
