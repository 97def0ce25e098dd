#include "command_line.h"

#include <cstring>
#include <string>
#include "engine/fixed_text.h"
#include "install_session.h"

namespace {

bool IsSilentSwitch(const WCHAR* arg) {
    return lstrcmpiW(arg, TEXT("/verysilent")) == 0 || lstrcmpiW(arg, TEXT("/s")) == 0;
}

const char kMissingVariableFolder[] = "C:\\program files\\velkan";

}  // namespace

InstallMode PickInstallMode(int argc, WCHAR** argv, bool silentByDefault) {
    bool silentSwitch = argc >= 2 && IsSilentSwitch(argv[1]);
    if (argc == 6 && silentSwitch) return InstallMode::SilentPathLaunchShortcuts;
    if (argc == 5 && silentSwitch) return InstallMode::SilentPathLaunch;
    if (argc == 4 && silentSwitch) return InstallMode::SilentPath;
    if (silentByDefault) return InstallMode::SilentByDefault;
    if (argc >= 2 && silentSwitch) return InstallMode::SilentDefaultFolder;
    return InstallMode::Interactive;
}

void CleanPathArgument(char* path) {
    for (char* p = path; *p; ++p) {
        if (*p == '?') *p = ' ';
    }
}

FolderRefusal SetInstallPathFromArgument(const WCHAR* argument) {
    if (!argument) return FolderRefusal::Empty;
    // "?" stands for what the argument's code page could not hold and becomes a blank; a
    // character that code page 936 itself cannot hold is refused by the guard.
    std::basic_string<WCHAR> cleaned(argument);
    for (WCHAR& c : cleaned) {
        if (c == u'?') c = u' ';
    }
    return CheckInstallFolder(cleaned.c_str(), InstallSession::installPath, InstallSession::kPathSize);
}

bool DiscoverDefaultInstallPath() {
    char* path = InstallSession::installPath;
    constexpr size_t kSize = InstallSession::kPathSize;
    for (size_t i = 0; i < kSize; ++i) {
        if (path[i] == '/') path[i] = '\\';
    }
    if (path[0] == '{') {
        const char* close = std::strchr(path, '}');
        char name[kSize] = {};
        char value[kSize] = {};
        char rest[kSize] = {};
        DWORD length = 0;
        if (close) {
            std::memcpy(name, path + 1, static_cast<size_t>(close - path - 1));
            // The separator after "}" is skipped; a name that ends the path leaves no rest.
            if (close[1]) std::strcpy(rest, close + 2);
            length = GetEnvironmentVariableA(name, value, kSize);
        }
        if (length == 0 || length >= kSize) {
            std::strcpy(path, kMissingVariableFolder);
        } else {
            char expanded[kSize];
            const char* separator = value[length - 1] == '\\' ? "" : "\\";
            if (!FormatFixed(expanded, sizeof expanded, "%s%s%s", value, separator, rest)) return false;
            std::memcpy(path, expanded, kSize);
        }
    }
    if (path[0] && path[1] != ':') {
        char current[kSize];
        DWORD n = GetCurrentDirectoryA(kSize, current);
        char absolute[kSize];
        if (n == 0 || n >= kSize || !FormatFixed(absolute, sizeof absolute, "%s\\%s", current, path)) return false;
        std::memcpy(path, absolute, kSize);
    }
    return true;
}

FolderRefusal DiscoverAndCheckDefaultInstallPath() {
    if (!DiscoverDefaultInstallPath()) return FolderRefusal::TooLong;
    char discovered[InstallSession::kPathSize];
    std::memcpy(discovered, InstallSession::installPath, sizeof discovered);
    return CheckInstallFolderAnsi(discovered, InstallSession::installPath, InstallSession::kPathSize);
}
