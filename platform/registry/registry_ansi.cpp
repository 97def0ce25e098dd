// The ANSI forms: names and string data in the machine's code page, converted at the boundary.
#include "registry_values.h"
#include "winhost/host.h"

using namespace winhost::reg;

namespace {

std::u16string Wide(LPCSTR text) { return text ? winhost::AnsiToUtf16(text) : std::u16string(); }

}  // namespace

extern "C" LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result) {
    std::u16string wide = Wide(subKey);
    return RegOpenKeyExW(key, subKey ? wide.c_str() : nullptr, options, sam, result);
}

extern "C" LSTATUS WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    std::u16string wide = Wide(subKey);
    return RegDeleteKeyW(key, subKey ? wide.c_str() : nullptr);
}

// String data comes back converted, exactly as stored otherwise: a string stored without its
// terminator comes back without one (an odd last byte is dropped). The sizes are those of the
// converted text.
extern "C" LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                           LPDWORD size) {
    if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
    ValueRow value;
    if (DWORD e = QueryValue(key, Wide(name), value)) return e;
    if (!IsStringType(value.type)) return HandOutValue(value, value.data, type, data, size);
    std::u16string text(value.data.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(value.data[2 * i]) |
                                        (static_cast<unsigned char>(value.data[2 * i + 1]) << 8));
    }
    return HandOutValue(value, winhost::Utf16ToAnsi(text), type, data, size);
}

// String data is converted from the machine's code page as given, terminator included when the
// caller counted it or it follows the counted bytes in memory.
extern "C" LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size) return ERROR_NOACCESS;
    std::u16string wideName = Wide(name);
    if (!IsStringType(type) || !data) return SetValue(key, wideName, type, data, size);
    size = SizeWithTerminator(type, data, size, 1);
    std::u16string text = winhost::AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xff));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return SetValue(key, wideName, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}
