// UTF-8/UTF-16 conversion, case folding as Windows compares names, and the lstr* helpers.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "kernel_internal.h"

namespace winhost {

char16_t FoldCase(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return char16_t(c & ~1u);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : char16_t(c - 1);
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 0x20);
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
    if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 0x20);
    return c;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > text.size()) {
                len = 1;
            } else {
                cp = b & (0x3F >> (len - 1));
                for (size_t k = 1; k < len; ++k) {
                    unsigned char t = static_cast<unsigned char>(text[i + k]);
                    if ((t & 0xC0) != 0x80) {
                        cp = 0xFFFD;
                        len = k;
                        break;
                    }
                    cp = (cp << 6) | (t & 0x3F);
                }
            }
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(cp > 0x10FFFF ? char16_t(0xFFFD) : char16_t(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string FromAnsiArg(LPCSTR text) { return text ? AnsiToUtf16(text) : std::u16string(); }

}  // namespace winhost

using winhost::FoldCase;

extern "C" int WINAPI lstrlenW(LPCWSTR s) {
    if (!s) return 0;
    int n = 0;
    while (s[n]) ++n;
    return n;
}

extern "C" int WINAPI lstrlenA(LPCSTR s) {
    if (!s) return 0;
    int n = 0;
    while (s[n]) ++n;
    return n;
}

extern "C" LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
    LPWSTR d = dst;
    while ((*d++ = *src++)) {
    }
    return dst;
}

// Copies at most size-1 characters and always terminates, as Windows does.
extern "C" LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int size) {
    if (size <= 0) return dst;
    int i = 0;
    for (; i < size - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

extern "C" LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int size) {
    if (size <= 0) return dst;
    int i = 0;
    for (; i < size - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

extern "C" LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
    lstrcpyW(dst + lstrlenW(dst), src);
    return dst;
}

extern "C" int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

extern "C" int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    for (;; ++a, ++b) {
        char16_t x = FoldCase(*a), y = FoldCase(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

extern "C" int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
    std::u16string x = winhost::AnsiToUtf16(a), y = winhost::AnsiToUtf16(b);
    return lstrcmpiW(x.c_str(), y.c_str());
}

extern "C" LPWSTR WINAPI CharUpperW(LPWSTR s) {
    if (IS_INTRESOURCE(s)) return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(FoldCase(static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(s)))));
    for (LPWSTR p = s; *p; ++p) *p = FoldCase(*p);
    return s;
}

extern "C" LPWSTR WINAPI CharLowerW(LPWSTR s) {
    for (LPWSTR p = s; *p; ++p) {
        if (*p >= u'A' && *p <= u'Z') *p = char16_t(*p + 0x20);
    }
    return s;
}

// wsprintfW: %s (wide), %S (narrow, code page 936), %c, %d, %i, %u, %x, %X, %%, with flags '-',
// '0', a width and an 'l' or 'h' size. Output is limited to 1024 characters, as on Windows.
extern "C" int WINAPIV wsprintfW(LPWSTR dst, LPCWSTR format, ...) {
    constexpr int kLimit = 1024;
    std::u16string out;
    va_list args;
    va_start(args, format);
    for (LPCWSTR p = format; *p; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (*p == u'%') {
            out.push_back(u'%');
            continue;
        }
        bool left = false, zero = false;
        for (;; ++p) {
            if (*p == u'-') left = true;
            else if (*p == u'0') zero = true;
            else break;
        }
        int width = 0;
        while (*p >= u'0' && *p <= u'9') width = width * 10 + (*p++ - u'0');
        while (*p == u'l' || *p == u'h') ++p;
        std::u16string piece;
        switch (*p) {
        case u's': {
            LPCWSTR s = va_arg(args, LPCWSTR);
            piece = s ? s : u"(null)";
            break;
        }
        case u'S': {
            LPCSTR s = va_arg(args, LPCSTR);
            piece = s ? winhost::AnsiToUtf16(s) : u"(null)";
            break;
        }
        case u'c': piece.push_back(static_cast<char16_t>(va_arg(args, int))); break;
        case u'd':
        case u'i': {
            std::string n = std::to_string(va_arg(args, int));
            piece.assign(n.begin(), n.end());
            break;
        }
        case u'u': {
            std::string n = std::to_string(va_arg(args, unsigned));
            piece.assign(n.begin(), n.end());
            break;
        }
        case u'x':
        case u'X': {
            char buf[16];
            std::snprintf(buf, sizeof buf, *p == u'x' ? "%x" : "%X", va_arg(args, unsigned));
            piece.assign(buf, buf + std::strlen(buf));
            break;
        }
        default:
            if (!*p) --p;
            continue;
        }
        if (static_cast<int>(piece.size()) < width) {
            std::u16string pad(width - piece.size(), zero && !left ? u'0' : u' ');
            piece = left ? piece + std::u16string(width - piece.size(), u' ') : pad + piece;
        }
        out += piece;
    }
    va_end(args);
    if (out.size() > kLimit - 1) out.resize(kLimit - 1);
    std::copy(out.begin(), out.end(), dst);
    dst[out.size()] = 0;
    return static_cast<int>(out.size());
}
