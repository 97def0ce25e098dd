// Values: set, query, delete and enumerate. Data is kept exactly as written: a string written
// without its terminator is stored and returned without it.
#include <cstring>
#include "registry_internal.h"
#include "registry_values.h"

using namespace winhost::reg;

namespace {

constexpr size_t kMaxValueName = 16383;  // characters, as Windows limits value names

// The caller's buffer receives `bytes` when it is large enough; *size says how much there is.
DWORD HandOut(const std::string& bytes, LPBYTE data, LPDWORD size) {
    if (!size) return ERROR_SUCCESS;
    DWORD have = *size;
    *size = static_cast<DWORD>(bytes.size());
    if (!data) return ERROR_SUCCESS;
    if (have < bytes.size()) return ERROR_MORE_DATA;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

}  // namespace

namespace winhost::reg {

DWORD QueryValue(HKEY key, std::u16string_view name, ValueRow& value) {
    KeyRef base;
    if (DWORD e = LookUpKey(key, base)) return e;
    return Store::Read([&](Store& s) -> DWORD {
        int64_t id;
        if (DWORD e = KeyForCall(s, base, KEY_QUERY_VALUE, id)) return e;
        auto found = s.GetValue(id, name);
        if (!found) return ERROR_FILE_NOT_FOUND;
        value = std::move(*found);
        return ERROR_SUCCESS;
    });
}

DWORD HandOutValue(const ValueRow& value, const std::string& bytes, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (type) *type = value.type;
    return HandOut(bytes, data, size);
}

DWORD SetValue(HKEY key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size) {
    if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
    KeyRef base;
    if (DWORD e = LookUpKey(key, base)) return e;
    return Store::Write([&](Store& s) -> DWORD {
        int64_t id;
        if (DWORD e = KeyForCall(s, base, KEY_SET_VALUE, id)) return e;
        s.SetValue(id, name, type, data, size);
        return ERROR_SUCCESS;
    });
}

}  // namespace winhost::reg

// A null name is the key's default value "". Any type is accepted and nothing is added to or
// checked in the data: the caller's bytes are what is stored.
extern "C" LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size) return ERROR_NOACCESS;
    return SetValue(key, name ? std::u16string_view(name) : std::u16string_view(), type, data, size);
}

extern "C" LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                           LPDWORD size) {
    if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
    ValueRow value;
    if (DWORD e = QueryValue(key, name ? std::u16string_view(name) : std::u16string_view(), value)) return e;
    return HandOutValue(value, value.data, type, data, size);
}

extern "C" LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR name) {
    KeyRef base;
    if (DWORD e = LookUpKey(key, base)) return e;
    std::u16string_view wanted = name ? std::u16string_view(name) : std::u16string_view();
    return Store::Write([&](Store& s) -> DWORD {
        int64_t id;
        if (DWORD e = KeyForCall(s, base, KEY_SET_VALUE, id)) return e;
        return s.DeleteValue(id, wanted) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// A name that does not fit is ERROR_MORE_DATA; data that does not fit is ERROR_MORE_DATA with
// the name, type and needed size filled in.
extern "C" LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLen, LPDWORD reserved,
                                        LPDWORD type, LPBYTE data, LPDWORD dataLen) {
    if (!name || !nameLen || reserved || (data && !dataLen)) return ERROR_INVALID_PARAMETER;
    KeyRef base;
    if (DWORD e = LookUpKey(key, base)) return e;
    ValueRow value;
    DWORD err = Store::Read([&](Store& s) -> DWORD {
        int64_t id;
        if (DWORD e = KeyForCall(s, base, KEY_QUERY_VALUE, id)) return e;
        auto found = s.ValueAt(id, index);
        if (!found) return ERROR_NO_MORE_ITEMS;
        value = std::move(*found);
        return ERROR_SUCCESS;
    });
    if (err) return err;
    if (DWORD e = CopyName(value.name, name, nameLen)) return e;
    return HandOutValue(value, value.data, type, data, dataLen);
}
