// Values: set, query, delete and enumerate. Data is kept as written, except that a string the
// caller sized without its terminator gets it when the character after the data is NUL, as
// Windows does.
#include <sys/uio.h>
#include <unistd.h>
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

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Windows reads the character after a string's data; a NUL there is taken as the terminator the
// caller forgot to count. That character lies outside the caller's count, so it is read in a way
// that reports unreadable memory instead of faulting (Windows guards the read the same way).
DWORD SizeWithTerminator(DWORD type, const BYTE* data, DWORD size, DWORD charSize) {
    if (!IsStringType(type) || !data || size < charSize || size % charSize) return size;
    bool terminated = true;
    for (DWORD i = size - charSize; i < size; ++i) terminated = terminated && data[i] == 0;
    if (terminated) return size;
    BYTE next[2] = {1, 1};
    iovec local{next, charSize};
    iovec remote{const_cast<BYTE*>(data) + size, charSize};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(charSize)) return size;
    for (DWORD i = 0; i < charSize; ++i) {
        if (next[i]) return size;
    }
    return size + charSize;
}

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

// A null name is the key's default value "". Any type is accepted and nothing is checked in the
// data: the caller's bytes are what is stored, and a string value whose count leaves out a NUL
// terminator that follows it in memory gets that terminator.
extern "C" LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size) return ERROR_NOACCESS;
    return SetValue(key, name ? std::u16string_view(name) : std::u16string_view(), type, data,
                    SizeWithTerminator(type, data, size, sizeof(WCHAR)));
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
