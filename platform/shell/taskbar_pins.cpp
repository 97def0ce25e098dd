// The taskbar's pins, for a shell that knows the pin verbs (Windows 7 and 8). Pinning puts the
// shell's own copy of the link into the user's "Quick Launch\User Pinned\TaskBar" folder and adds
// that copy to the taskbar's list; unpinning removes both. The list is the REG_MULTI_SZ value
// "WinhostPinned" under HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Taskband: the
// full paths of the pinned copies, in pin order. (Windows keeps its own list there in a private
// binary form; the layer's list sits beside it under its own name.)
// A pin is identified by its target: pinning something already pinned, or unpinning something
// that is not, fails as the verb would be missing from the shell's menu then.
#include <vector>
#include "link_file.h"
#include "shell_internal.h"

namespace winhost {
namespace {

const char16_t* const kTaskbandKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Taskband";
const char16_t* const kPinListValue = u"WinhostPinned";

std::u16string PinnedFolder() {
    std::u16string folder = SpecialFolderPath(CSIDL_APPDATA) + u"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";
    CreateFolderChain(folder);
    return folder;
}

std::vector<std::u16string> ReadPins() {
    std::vector<std::u16string> pins;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kTaskbandKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return pins;
    DWORD type = 0, size = 0;
    std::u16string data;
    if (RegQueryValueExW(key, kPinListValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
        data.resize(size / sizeof(WCHAR));
        if (RegQueryValueExW(key, kPinListValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
            ERROR_SUCCESS)
            data.clear();
        data.resize(size / sizeof(WCHAR));
    }
    RegCloseKey(key);
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find(u'\0', start);
        if (end == std::u16string::npos) end = data.size();
        if (end == start) break;  // the list's terminator
        pins.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return pins;
}

void WritePins(const std::vector<std::u16string>& pins) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kTaskbandKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    if (pins.empty()) {
        RegDeleteValueW(key, kPinListValue);
    } else {
        std::u16string data;
        for (auto& p : pins) data += p + u'\0';
        data += u'\0';
        RegSetValueExW(key, kPinListValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size() * sizeof(WCHAR)));
    }
    RegCloseKey(key);
}

std::u16string FullPath(const std::u16string& path) {
    WCHAR full[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    return n > 0 && n < MAX_PATH * 2 ? std::u16string(full, n) : path;
}

bool EndsWithNoCase(const std::u16string& text, std::u16string_view tail) {
    return text.size() >= tail.size() && EqualsNoCase(std::u16string_view(text).substr(text.size() - tail.size()), tail);
}

// What a file pins: the target of a link, or a program itself. Empty when it cannot be pinned.
std::u16string PinTarget(const std::u16string& file) {
    if (EndsWithNoCase(file, u".lnk")) return LinkTarget(file);
    if (EndsWithNoCase(file, u".exe")) return file;
    return u"";
}

// The pins whose copy still exists (a copy deleted behind the shell's back is a dead pin) and
// the index of the one with this target, or -1.
int FindPin(std::vector<std::u16string>& pins, const std::u16string& target, const std::u16string& file) {
    int found = -1;
    std::vector<std::u16string> live;
    for (auto& pin : pins) {
        if (GetFileAttributesW(pin.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        if (found < 0 && (EqualsNoCase(pin, file) || EqualsNoCase(LinkTarget(pin), target)))
            found = static_cast<int>(live.size());
        live.push_back(pin);
    }
    pins.swap(live);
    return found;
}

INT_PTR Refuse(INT_PTR code, DWORD error) {
    SetLastError(error);
    return code;
}

}  // namespace

INT_PTR PinToTaskbar(const std::u16string& given) {
    std::u16string file = FullPath(given);
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return Refuse(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    std::u16string target = PinTarget(file);
    if (target.empty()) return Refuse(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    std::vector<std::u16string> pins = ReadPins();
    if (FindPin(pins, target, file) >= 0) {
        WritePins(pins);
        return Refuse(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    }
    std::u16string name = file.substr(file.rfind(u'\\') + 1);
    std::u16string copy;
    if (EndsWithNoCase(name, u".lnk")) {
        copy = PinnedFolder() + u"\\" + name;
        if (!EqualsNoCase(copy, file) && !CopyFileW(file.c_str(), copy.c_str(), FALSE))
            return Refuse(SE_ERR_ACCESSDENIED, GetLastError());
    } else {
        // A program is pinned through a new link to it, named after it.
        copy = PinnedFolder() + u"\\" + name.substr(0, name.size() - 4) + u".lnk";
        LinkData link;
        link.target = file;
        link.workingDir = file.substr(0, file.rfind(u'\\'));
        std::string bytes = EncodeLink(link);
        HANDLE h = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return Refuse(SE_ERR_ACCESSDENIED, GetLastError());
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    pins.push_back(copy);
    WritePins(pins);
    SetLastError(ERROR_SUCCESS);
    return kShellExecuteOk;
}

INT_PTR UnpinFromTaskbar(const std::u16string& given) {
    std::u16string file = FullPath(given);
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return Refuse(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    std::u16string target = PinTarget(file);
    if (target.empty()) return Refuse(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    std::vector<std::u16string> pins = ReadPins();
    int index = FindPin(pins, target, file);
    if (index < 0) {
        WritePins(pins);
        return Refuse(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    }
    std::u16string copy = pins[static_cast<size_t>(index)];
    pins.erase(pins.begin() + index);
    WritePins(pins);
    // The shell's copy goes with the pin, also when it was itself the file unpinned.
    DeleteFileW(copy.c_str());
    SetLastError(ERROR_SUCCESS);
    return kShellExecuteOk;
}

}  // namespace winhost
