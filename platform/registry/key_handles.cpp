// Key handles and the predefined roots.
#include <mutex>
#include "registry_internal.h"
#include "winhost/host.h"

namespace winhost::reg {
namespace {

// Opened keys get small multiples of 4 above this base, well away from the predefined roots.
constexpr uintptr_t kHandleBase = 0x2000;

std::mutex handleMutex;
std::vector<std::optional<KeyHandle>>& Slots() {
    static auto* slots = new std::vector<std::optional<KeyHandle>>();
    return *slots;
}

bool IsPredefined(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
           key == HKEY_CURRENT_CONFIG;
}

StorePath PredefinedPath(HKEY key) {
    if (key == HKEY_CURRENT_USER) return {kUserRootId, {}};
    if (key == HKEY_USERS) return {kUsersRootId, {}};
    // Writes through HKEY_CLASSES_ROOT land in the machine's classes; opening a subkey looks at the
    // user's classes first. HKCR itself (its values, its subkey list) is the machine's classes.
    if (key == HKEY_CLASSES_ROOT) return {kMachineRootId, {u"SOFTWARE", u"Classes"}};
    if (key == HKEY_CURRENT_CONFIG)
        return {kMachineRootId, {u"SYSTEM", u"CurrentControlSet", u"Hardware Profiles", u"Current"}};
    return {kMachineRootId, {}};
}

}  // namespace

HKEY AddKeyHandle(KeyHandle handle) {
    std::lock_guard<std::mutex> lock(handleMutex);
    auto& slots = Slots();
    size_t i = 0;
    while (i < slots.size() && slots[i]) ++i;
    if (i == slots.size()) slots.emplace_back();
    slots[i] = std::move(handle);
    return reinterpret_cast<HKEY>(kHandleBase + 4 * i);
}

static std::optional<size_t> SlotOf(HKEY key) {
    uintptr_t v = reinterpret_cast<uintptr_t>(key);
    if (v < kHandleBase || (v - kHandleBase) % 4 != 0) return std::nullopt;
    size_t i = (v - kHandleBase) / 4;
    if (i >= Slots().size() || !Slots()[i]) return std::nullopt;
    return i;
}

bool RemoveKeyHandle(HKEY key) {
    std::lock_guard<std::mutex> lock(handleMutex);
    auto i = SlotOf(key);
    if (!i) return false;
    Slots()[*i].reset();
    return true;
}

DWORD LookUpKey(HKEY key, KeyRef& ref) {
    if (IsPredefined(key)) {
        ref = KeyRef{};
        ref.predefined = key;
        ref.path = PredefinedPath(key);
        ref.access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    std::lock_guard<std::mutex> lock(handleMutex);
    auto i = SlotOf(key);
    if (!i) return ERROR_INVALID_HANDLE;
    const KeyHandle& h = *Slots()[*i];
    ref = KeyRef{};
    ref.path = h.path;
    ref.id = h.id;
    ref.access = h.access;
    ref.store = h.store;
    return ERROR_SUCCESS;
}

REGSAM KeyAccess(REGSAM sam) {
    REGSAM access = sam & (KEY_ALL_ACCESS | KEY_WOW64_RES);
    if (sam & GENERIC_READ) access |= KEY_READ;
    if (sam & GENERIC_WRITE) access |= KEY_WRITE;
    if (sam & GENERIC_EXECUTE) access |= KEY_EXECUTE;
    if (sam & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= KEY_ALL_ACCESS;
    return access;
}

DWORD KeyForCall(Store& store, const KeyRef& ref, REGSAM need, int64_t& id) {
    if ((ref.access & need) != need) return ERROR_ACCESS_DENIED;
    if (ref.predefined) {
        auto row = Walk(store, ref.path);
        if (!row) return ERROR_FILE_NOT_FOUND;
        id = *row;
        return ERROR_SUCCESS;
    }
    // A handle left over from another machine folder names nothing here.
    if (ref.store != store.Path()) return ERROR_INVALID_HANDLE;
    if (!store.KeyExists(ref.id)) return ERROR_KEY_DELETED;
    id = ref.id;
    return ERROR_SUCCESS;
}

DWORD CopyName(std::u16string_view text, LPWSTR buffer, LPDWORD size) {
    if (text.size() + 1 > *size) return ERROR_MORE_DATA;
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    *size = static_cast<DWORD>(text.size());
    return ERROR_SUCCESS;
}

}  // namespace winhost::reg

extern "C" LSTATUS WINAPI RegCloseKey(HKEY key) {
    using namespace winhost::reg;
    if (IsPredefined(key)) return ERROR_SUCCESS;
    return RemoveKeyHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
