// Keys: create, open, delete, enumerate and describe.
#include <algorithm>
#include "registry_internal.h"
#include "winhost/host.h"

using namespace winhost::reg;

namespace {

HKEY OpenHandle(const StorePath& stored, int64_t id, REGSAM sam, const std::string& store) {
    return AddKeyHandle(KeyHandle{stored, id, KeyAccess(sam), store});
}

// Finds the first candidate that exists.
std::optional<int64_t> FindExisting(Store& s, const std::vector<StorePath>& candidates, StorePath* stored) {
    for (auto& c : candidates) {
        if (auto id = Walk(s, c, stored)) return id;
    }
    return std::nullopt;
}

// Subkeys as enumerated; HKEY_USERS also lists the user's SID, which is HKEY_CURRENT_USER.
std::vector<KeyRow> EnumeratedChildren(Store& s, int64_t id) {
    std::vector<KeyRow> rows = s.Children(id);
    if (id == kUsersRootId) {
        KeyRow user = *s.GetKey(kUserRootId);
        user.name = UserSid();
        rows.push_back(user);
        std::sort(rows.begin(), rows.end(), [](const KeyRow& a, const KeyRow& b) {
            return winhost::Utf16ToUtf8(FoldName(a.name)) < winhost::Utf16ToUtf8(FoldName(b.name));
        });
    }
    return rows;
}

void DeleteSubtree(Store& s, int64_t id) {
    for (auto& child : s.Children(id)) DeleteSubtree(s, child.id);
    s.DeleteKeyRow(id);
}

bool IsStoreRoot(int64_t id) { return id == kMachineRootId || id == kUserRootId || id == kUsersRootId; }

}  // namespace

extern "C" LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                                          LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!subKey || reserved) return ERROR_INVALID_PARAMETER;
    View view;
    std::vector<std::u16string> names;
    KeyRef base;
    if (DWORD e = ViewFor(sam, view)) return e;
    if (DWORD e = SplitSubKey(subKey, names)) return e;
    if (DWORD e = LookUpKey(key, base)) return e;
    const bool makeVolatile = (options & REG_OPTION_VOLATILE) != 0;
    const std::u16string keyClass = cls ? std::u16string(cls) : std::u16string();

    StorePath stored;
    int64_t id = 0;
    DWORD how = 0;
    std::string storePath;
    DWORD err = Store::Write([&](Store& s) -> DWORD {
        int64_t baseId;
        // Creating checks the key's own security, not the handle's access (as Windows documents).
        if (DWORD e = KeyForCall(s, base, 0, baseId)) return e;
        storePath = s.Path();
        auto candidates = Candidates(base, names, view);
        if (auto found = FindExisting(s, candidates, &stored)) {
            id = *found;
            how = REG_OPENED_EXISTING_KEY;
            return ERROR_SUCCESS;
        }
        const StorePath& target = candidates.back();
        stored = StorePath{target.root, {}};
        id = target.root;
        bool parentVolatile = false;
        for (size_t i = 0; i < target.names.size(); ++i) {
            if (auto child = s.FindChild(id, target.names[i])) {
                id = child->id;
                parentVolatile = child->isVolatile;
                stored.names.push_back(child->name);
                continue;
            }
            // HKLM and HKU hold only the hives Windows gives them.
            if (id == kMachineRootId || id == kUsersRootId) return ERROR_ACCESS_DENIED;
            if (parentVolatile && !makeVolatile) return ERROR_CHILD_MUST_BE_VOLATILE;
            bool last = i + 1 == target.names.size();
            id = s.CreateChild(id, target.names[i], last ? keyClass : std::u16string(), makeVolatile);
            parentVolatile = makeVolatile;
            stored.names.push_back(target.names[i]);
        }
        how = REG_CREATED_NEW_KEY;
        return ERROR_SUCCESS;
    });
    if (err) return err;
    *result = OpenHandle(stored, id, sam, storePath);
    if (disposition) *disposition = how;
    return ERROR_SUCCESS;
}

// Kept from 16-bit Windows: no subkey gives back the same handle.
extern "C" LSTATUS WINAPI RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    if (!subKey || !*subKey) {
        KeyRef ref;
        if (DWORD e = LookUpKey(key, ref)) return e;
        *result = key;
        return ERROR_SUCCESS;
    }
    return RegCreateKeyExW(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, result, nullptr);
}

extern "C" LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM sam, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    View view;
    std::vector<std::u16string> names;
    KeyRef base;
    if (DWORD e = ViewFor(sam, view)) return e;
    if (DWORD e = SplitSubKey(subKey, names)) return e;
    if (DWORD e = LookUpKey(key, base)) return e;

    StorePath stored;
    int64_t id = 0;
    std::string storePath;
    DWORD err = Store::Read([&](Store& s) -> DWORD {
        int64_t baseId;
        if (DWORD e = KeyForCall(s, base, 0, baseId)) return e;
        storePath = s.Path();
        auto found = FindExisting(s, Candidates(base, names, view), &stored);
        if (!found) return ERROR_FILE_NOT_FOUND;
        id = *found;
        return ERROR_SUCCESS;
    });
    if (err) return err;
    *result = OpenHandle(stored, id, sam, storePath);
    return ERROR_SUCCESS;
}

// Kept from 16-bit Windows: no subkey gives back the same handle.
extern "C" LSTATUS WINAPI RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    if (!subKey || !*subKey) {
        KeyRef ref;
        if (DWORD e = LookUpKey(key, ref)) return e;
        *result = key;
        return ERROR_SUCCESS;
    }
    return RegOpenKeyExW(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

// An empty subkey deletes the key of the handle itself.
extern "C" LSTATUS WINAPI RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM sam, DWORD) {
    if (!subKey) return ERROR_INVALID_PARAMETER;
    View view;
    std::vector<std::u16string> names;
    KeyRef base;
    if (DWORD e = ViewFor(sam, view)) return e;
    if (DWORD e = SplitSubKey(subKey, names)) return e;
    if (DWORD e = LookUpKey(key, base)) return e;
    if (base.predefined && names.empty()) return ERROR_ACCESS_DENIED;
    return Store::Write([&](Store& s) -> DWORD {
        int64_t baseId;
        if (DWORD e = KeyForCall(s, base, 0, baseId)) return e;
        auto found = FindExisting(s, Candidates(base, names, view), nullptr);
        if (!found) return ERROR_FILE_NOT_FOUND;
        if (IsStoreRoot(*found)) return ERROR_ACCESS_DENIED;
        // Only a key without subkeys can go.
        if (s.ChildCount(*found) > 0) return ERROR_ACCESS_DENIED;
        s.DeleteKeyRow(*found);
        return ERROR_SUCCESS;
    });
}

// RegDeleteKey always works in the caller's own registry view.
extern "C" LSTATUS WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return RegDeleteKeyExW(key, subKey, 0, 0); }

// A null subkey empties the key (its subkeys and values) and keeps it. The store's roots are
// never emptied.
extern "C" LSTATUS WINAPI RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
    View view;
    std::vector<std::u16string> names;
    KeyRef base;
    if (DWORD e = ViewFor(0, view)) return e;
    if (DWORD e = SplitSubKey(subKey, names)) return e;
    if (DWORD e = LookUpKey(key, base)) return e;
    return Store::Write([&](Store& s) -> DWORD {
        int64_t baseId;
        if (DWORD e = KeyForCall(s, base, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, baseId)) return e;
        auto found = FindExisting(s, Candidates(base, names, view), nullptr);
        if (!found) return ERROR_FILE_NOT_FOUND;
        if (IsStoreRoot(*found) || (base.predefined && names.empty())) return ERROR_ACCESS_DENIED;
        if (subKey) {
            DeleteSubtree(s, *found);
            return ERROR_SUCCESS;
        }
        for (auto& child : s.Children(*found)) DeleteSubtree(s, child.id);
        for (auto& value : s.Values(*found)) s.DeleteValue(*found, value.name);
        return ERROR_SUCCESS;
    });
}

extern "C" LSTATUS WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLen, LPDWORD reserved, LPWSTR cls,
                                        LPDWORD clsLen, PFILETIME lastWrite) {
    if (!name || !nameLen || reserved || (cls && !clsLen)) return ERROR_INVALID_PARAMETER;
    KeyRef base;
    if (DWORD e = LookUpKey(key, base)) return e;
    KeyRow row;
    DWORD err = Store::Read([&](Store& s) -> DWORD {
        int64_t id;
        if (DWORD e = KeyForCall(s, base, KEY_ENUMERATE_SUB_KEYS, id)) return e;
        std::optional<KeyRow> child;
        if (id == kUsersRootId) {
            auto rows = EnumeratedChildren(s, id);
            if (index < rows.size()) child = rows[index];
        } else {
            child = s.ChildAt(id, index);
        }
        if (!child) return ERROR_NO_MORE_ITEMS;
        row = *child;
        return ERROR_SUCCESS;
    });
    if (err) return err;
    if (cls) {
        DWORD size = *clsLen;
        if (DWORD e = CopyName(row.cls, cls, &size)) return e;
        *clsLen = size;
    }
    if (DWORD e = CopyName(row.name, name, nameLen)) return e;
    if (lastWrite) {
        lastWrite->dwLowDateTime = static_cast<DWORD>(row.lastWrite);
        lastWrite->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(row.lastWrite) >> 32);
    }
    return ERROR_SUCCESS;
}

// Lengths are in characters without the terminator; the largest value size is in bytes. Keys
// carry no security descriptor here, so its size is 0.
extern "C" LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR cls, LPDWORD clsLen, LPDWORD reserved, LPDWORD subKeys,
                                           LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                                           LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                                           LPDWORD securityDescriptorSize, PFILETIME lastWrite) {
    if (reserved || (cls && !clsLen)) return ERROR_INVALID_PARAMETER;
    KeyRef base;
    if (DWORD e = LookUpKey(key, base)) return e;
    KeyRow self;
    DWORD childCount = 0, childNameMax = 0, classMax = 0, valueCount = 0, valueNameMax = 0, valueMax = 0;
    DWORD err = Store::Read([&](Store& s) -> DWORD {
        int64_t id;
        if (DWORD e = KeyForCall(s, base, KEY_QUERY_VALUE, id)) return e;
        self = *s.GetKey(id);
        childCount = childNameMax = classMax = valueCount = valueNameMax = valueMax = 0;
        for (auto& child : EnumeratedChildren(s, id)) {
            ++childCount;
            childNameMax = std::max<DWORD>(childNameMax, static_cast<DWORD>(child.name.size()));
            classMax = std::max<DWORD>(classMax, static_cast<DWORD>(child.cls.size()));
        }
        for (auto& value : s.Values(id)) {
            ++valueCount;
            valueNameMax = std::max<DWORD>(valueNameMax, static_cast<DWORD>(value.name.size()));
            valueMax = std::max<DWORD>(valueMax, static_cast<DWORD>(value.data.size()));
        }
        return ERROR_SUCCESS;
    });
    if (err) return err;
    if (cls) {
        DWORD size = *clsLen;
        if (CopyName(self.cls, cls, &size)) {
            *clsLen = static_cast<DWORD>(self.cls.size());
            return ERROR_MORE_DATA;
        }
        *clsLen = size;
    } else if (clsLen) {
        *clsLen = static_cast<DWORD>(self.cls.size());
    }
    if (subKeys) *subKeys = childCount;
    if (maxSubKeyLen) *maxSubKeyLen = childNameMax;
    if (maxClassLen) *maxClassLen = classMax;
    if (values) *values = valueCount;
    if (maxValueNameLen) *maxValueNameLen = valueNameMax;
    if (maxValueLen) *maxValueLen = valueMax;
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    if (lastWrite) {
        lastWrite->dwLowDateTime = static_cast<DWORD>(self.lastWrite);
        lastWrite->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(self.lastWrite) >> 32);
    }
    return ERROR_SUCCESS;
}
