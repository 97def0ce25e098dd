// Code page 936 (the machine's ANSI code page) and UTF-8 conversions. The 936 tables are built
// once from the C library's iconv, the same mapping Windows uses (0x80 is the euro sign).
#include <iconv.h>
#include <cstring>
#include <vector>
#include "kernel_internal.h"

namespace winhost {
namespace {

constexpr char16_t kUnmappedWide = u'?';

struct Cp936Tables {
    char16_t single[256];                 // single bytes; 0 for lead bytes and undefined bytes
    std::vector<char16_t> doubles;        // (lead - 0x81) * 256 + trail -> code unit, 0 if undefined
    std::vector<uint16_t> fromWide;       // code unit -> byte or (lead << 8 | trail); 0 if unmapped
    bool lead[256];
};

const Cp936Tables& Tables() {
    static const Cp936Tables* tables = [] {
        auto* t = new Cp936Tables();
        t->doubles.assign(126 * 256, 0);
        t->fromWide.assign(65536, 0);
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        auto decode = [&](const char* in, size_t len) -> char16_t {
            char inBuf[2] = {in[0], len > 1 ? in[1] : '\0'};
            char outBuf[8];
            char* ip = inBuf;
            char* op = outBuf;
            size_t il = len, ol = sizeof outBuf;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 || sizeof outBuf - ol != 2) return 0;
            return char16_t(static_cast<unsigned char>(outBuf[0]) | (static_cast<unsigned char>(outBuf[1]) << 8));
        };
        for (int b = 0; b < 256; ++b) {
            t->lead[b] = b >= 0x81 && b <= 0xFE;
            t->single[b] = 0;
            if (b < 0x80) {
                t->single[b] = char16_t(b);
            } else if (!t->lead[b] && cd != reinterpret_cast<iconv_t>(-1)) {
                char c = char(b);
                t->single[b] = decode(&c, 1);
            }
            if (t->single[b] || b == 0) t->fromWide[t->single[b]] = uint16_t(b);
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            for (int l = 0x81; l <= 0xFE; ++l) {
                for (int tr = 0x40; tr <= 0xFE; ++tr) {
                    if (tr == 0x7F) continue;
                    char pair[2] = {char(l), char(tr)};
                    char16_t w = decode(pair, 2);
                    if (!w) continue;
                    t->doubles[(l - 0x81) * 256 + tr] = w;
                    if (!t->fromWide[w]) t->fromWide[w] = uint16_t((l << 8) | tr);
                }
            }
            iconv_close(cd);
        }
        return t;
    }();
    return *tables;
}

// Decodes code page 936 bytes. Returns false when `strict` and a byte sequence is undefined.
bool DecodeAnsi(std::string_view in, std::u16string& out, bool strict) {
    const Cp936Tables& t = Tables();
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        if (t.lead[b] && i + 1 < in.size()) {
            unsigned char trail = static_cast<unsigned char>(in[i + 1]);
            char16_t w = t.doubles[(b - 0x81) * 256 + trail];
            if (w) {
                out.push_back(w);
                ++i;
                continue;
            }
        }
        char16_t w = t.single[b];
        if (!w && b) {
            if (strict) return false;
            w = kUnmappedWide;
        }
        out.push_back(w);
    }
    return true;
}

// Encodes to code page 936; what it cannot hold becomes `defaultChar`.
std::string EncodeAnsi(std::u16string_view in, const std::string& defaultChar, bool* usedDefault) {
    const Cp936Tables& t = Tables();
    std::string out;
    out.reserve(in.size() * 2);
    for (size_t i = 0; i < in.size(); ++i) {
        char16_t w = in[i];
        uint16_t mb = t.fromWide[w];
        if (!mb && w) {
            out += defaultChar;
            if (usedDefault) *usedDefault = true;
            if (w >= 0xD800 && w <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) ++i;
        } else if (mb > 0xFF) {
            out.push_back(char(mb >> 8));
            out.push_back(char(mb & 0xFF));
        } else {
            out.push_back(char(mb));
        }
    }
    return out;
}

bool IsAnsiPage(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == 936; }

}  // namespace

std::u16string AnsiToUtf16(std::string_view text) {
    std::u16string out;
    DecodeAnsi(text, out, false);
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text) { return EncodeAnsi(text, "?", nullptr); }

}  // namespace winhost

extern "C" UINT WINAPI GetACP(void) { return 936; }

extern "C" BOOL WINAPI IsDBCSLeadByte(BYTE c) { return winhost::Tables().lead[c] ? TRUE : FALSE; }

extern "C" int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
    if (!src || srcLen == 0 || dstLen < 0 || (dstLen > 0 && !dst)) return winhost::Fail(ERROR_INVALID_PARAMETER, 0);
    size_t len = srcLen < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
    std::string_view in(src, len);
    std::u16string out;
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    if (codePage == CP_UTF8) {
        out = winhost::Utf8ToUtf16(in);
        if (strict && out.find(u'\xFFFD') != std::u16string::npos && winhost::Utf16ToUtf8(out) != in)
            return winhost::Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
    } else if (winhost::IsAnsiPage(codePage)) {
        if (!winhost::DecodeAnsi(in, out, strict)) return winhost::Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
    } else {
        return winhost::Fail(ERROR_INVALID_PARAMETER, 0);
    }
    if (dstLen == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(dstLen)) return winhost::Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    std::copy(out.begin(), out.end(), dst);
    return static_cast<int>(out.size());
}

extern "C" int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                                          LPCSTR defaultChar, LPBOOL usedDefault) {
    if (!src || srcLen == 0 || dstLen < 0 || (dstLen > 0 && !dst)) return winhost::Fail(ERROR_INVALID_PARAMETER, 0);
    size_t len = srcLen < 0 ? static_cast<size_t>(lstrlenW(src)) + 1 : static_cast<size_t>(srcLen);
    std::u16string_view in(src, len);
    std::string out;
    if (usedDefault) *usedDefault = FALSE;
    if (codePage == CP_UTF8) {
        if (defaultChar || usedDefault) return winhost::Fail(ERROR_INVALID_PARAMETER, 0);
        out = winhost::Utf16ToUtf8(in);
    } else if (winhost::IsAnsiPage(codePage)) {
        bool used = false;
        out = winhost::EncodeAnsi(in, defaultChar ? std::string(defaultChar, std::strlen(defaultChar) > 1 ? 2 : 1) : "?", &used);
        if (usedDefault) *usedDefault = used ? TRUE : FALSE;
    } else {
        return winhost::Fail(ERROR_INVALID_PARAMETER, 0);
    }
    if (dstLen == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(dstLen)) return winhost::Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    std::copy(out.begin(), out.end(), dst);
    return static_cast<int>(out.size());
}
