// Registry key paths: create, open and delete arbitrary names in both views under one key. No
// crash, a created key can be opened by the same name, and nothing ever appears outside the key
// the calls are made under (the top level of HKLM and HKCU stays as it was).
// Input: first byte picks the calls and view; the rest is the key name as UTF-16LE code units.
#include <set>
#include "fuzz_support.h"

namespace {

HKEY base = nullptr;
std::set<std::basic_string<WCHAR>> machineTop, userTop;

std::set<std::basic_string<WCHAR>> TopLevel(HKEY root) {
    std::set<std::basic_string<WCHAR>> names;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.insert(std::basic_string<WCHAR>(name, length));
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseFreshMachine("fuzz-registry");
    if (RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Fuzz"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &base,
                        nullptr) != ERROR_SUCCESS)
        std::abort();
    machineTop = TopLevel(HKEY_LOCAL_MACHINE);
    userTop = TopLevel(HKEY_CURRENT_USER);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    uint8_t op = data[0];
    std::basic_string<WCHAR> name = WideUnits(data + 1, size - 1);
    REGSAM view = (op & 1) ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    HKEY root = (op & 2) ? base : HKEY_LOCAL_MACHINE;
    // Under HKLM every name lands below SOFTWARE\Fuzz, where a new key may be made.
    std::basic_string<WCHAR> path = name;
    if (root == HKEY_LOCAL_MACHINE) path = std::basic_string<WCHAR>(TEXT("SOFTWARE\\Fuzz\\")) + name;

    HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x77));
    DWORD disposition = 0;
    LSTATUS rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, (op & 4) ? REG_OPTION_VOLATILE : 0,
                                 KEY_ALL_ACCESS | view, nullptr, &key, &disposition);
    if (rc == ERROR_SUCCESS) {
        FUZZ_CHECK(disposition == REG_CREATED_NEW_KEY || disposition == REG_OPENED_EXISTING_KEY);
        BYTE value[4] = {1, 2, 3, 4};
        RegSetValueExW(key, path.c_str(), 0, REG_BINARY, value, sizeof value);
        RegCloseKey(key);
        HKEY again = nullptr;
        FUZZ_CHECK(RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &again) == ERROR_SUCCESS);
        RegCloseKey(again);
    } else {
        FUZZ_CHECK(key == nullptr);
    }
    if (op & 8) RegDeleteKeyExW(root, path.c_str(), view, 0);
    if (op & 16) RegDeleteTreeW(root, path.c_str());
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &opened) == ERROR_SUCCESS) RegCloseKey(opened);

    FUZZ_CHECK(TopLevel(HKEY_LOCAL_MACHINE) == machineTop);
    FUZZ_CHECK(TopLevel(HKEY_CURRENT_USER) == userTop);
    // Keep the store small: now and then start the fuzz key afresh.
    static unsigned runs = 0;
    if (++runs % 256 == 0) {
        RegDeleteTreeW(base, nullptr);
        HKEY machineFuzz = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE"), 0, KEY_ALL_ACCESS, &machineFuzz) == ERROR_SUCCESS) {
            RegDeleteTreeW(machineFuzz, TEXT("Fuzz"));
            RegCloseKey(machineFuzz);
        }
    }
    return 0;
}
