// From a handle and a subkey path to a place in the store: names, the root mappings and the
// 32-bit registry view of an x64 machine.
#include "registry_internal.h"
#include "winhost/host.h"

namespace winhost::reg {

DWORD ViewFor(REGSAM sam, View& view) {
    if ((sam & KEY_WOW64_RES) == KEY_WOW64_RES) return ERROR_INVALID_PARAMETER;
    if (!IsX64Machine()) {
        view = View::Native;  // an x86 machine has one view only
    } else if (sam & KEY_WOW64_64KEY) {
        view = View::Native;
    } else if (sam & KEY_WOW64_32KEY) {
        view = View::Wow32;
    } else {
        view = ProcessIs32Bit() ? View::Wow32 : View::Native;
    }
    return ERROR_SUCCESS;
}

DWORD SplitSubKey(const WCHAR* subKey, std::vector<std::u16string>& names) {
    names.clear();
    if (!subKey || !*subKey) return ERROR_SUCCESS;
    std::u16string_view rest(subKey);
    if (rest.front() == u'\\') return ERROR_BAD_PATHNAME;
    if (rest.back() == u'\\') rest.remove_suffix(1);
    while (true) {
        size_t cut = rest.find(u'\\');
        std::u16string_view name = rest.substr(0, cut);
        // "a\\b" names no key; we refuse it like a leading backslash.
        if (name.empty()) return ERROR_BAD_PATHNAME;
        names.emplace_back(name);
        if (cut == std::u16string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return ERROR_SUCCESS;
}

const std::u16string& UserSid() {
    static const std::u16string sid = u"S-1-5-21-1000-1000-1000-1000";
    return sid;
}

namespace {

// The 32-bit view: keys below HKLM\SOFTWARE live under HKLM\SOFTWARE\WOW6432Node. Kept simple:
// HKLM\SOFTWARE itself, WOW6432Node (a path that names it is taken as it is) and
// HKLM\SOFTWARE\Classes are shared by both views; HKCU is never redirected.
void ApplyView(StorePath& path, View view) {
    if (view != View::Wow32 || path.root != kMachineRootId || path.names.size() < 2) return;
    if (!EqualsNoCase(path.names[0], u"SOFTWARE")) return;
    if (EqualsNoCase(path.names[1], u"WOW6432Node") || EqualsNoCase(path.names[1], u"Classes")) return;
    path.names.insert(path.names.begin() + 1, u"WOW6432Node");
}

StorePath Join(const StorePath& base, const std::vector<std::u16string>& names) {
    StorePath path = base;
    path.names.insert(path.names.end(), names.begin(), names.end());
    return path;
}

}  // namespace

std::vector<StorePath> Candidates(const KeyRef& base, const std::vector<std::u16string>& names, View view) {
    if (base.predefined == HKEY_CLASSES_ROOT && !names.empty()) {
        StorePath user{kUserRootId, {u"Software", u"Classes"}};
        return {Join(user, names), Join(base.path, names)};
    }
    StorePath path = Join(base.path, names);
    // HKEY_USERS\<the user's SID> is HKEY_CURRENT_USER.
    if (path.root == kUsersRootId && !path.names.empty() && EqualsNoCase(path.names[0], UserSid())) {
        path.root = kUserRootId;
        path.names.erase(path.names.begin());
    }
    ApplyView(path, view);
    return {path};
}

std::optional<int64_t> Walk(Store& store, const StorePath& path, StorePath* stored) {
    int64_t id = path.root;
    if (stored) *stored = StorePath{path.root, {}};
    for (auto& name : path.names) {
        auto child = store.FindChild(id, name);
        if (!child) return std::nullopt;
        id = child->id;
        if (stored) stored->names.push_back(child->name);
    }
    return id;
}

}  // namespace winhost::reg
