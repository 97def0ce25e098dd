// The installer's command line: any arguments pick one mode, and a path argument is either taken
// by the install-folder guard (absolute, on a drive, not its root, code page 936, cleaned, fitting
// every buffer) or refused leaving the install path as it was.
// Input: UTF-16LE code units; 0 separates arguments; the first unit's low bit is silentByDefault.
#include <cstring>
#include "command_line.h"
#include "install_session.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseFreshMachine("fuzz-command-line");  // the guard resolves paths against a machine
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::basic_string<WCHAR> units = WideUnits(data, size);
    bool silentByDefault = !units.empty() && (units[0] & 1);
    if (!units.empty()) units.erase(0, 1);

    // The arguments, each in a buffer of its own size so a read past one is caught.
    std::vector<std::vector<WCHAR>> args;
    args.push_back({'s', 'e', 't', 'u', 'p', 0});
    std::basic_string<WCHAR> current;
    for (size_t i = 0; i <= units.size(); ++i) {
        if (i == units.size() || units[i] == 0) {
            if (args.size() < 8) {
                args.emplace_back(current.begin(), current.end());
                args.back().push_back(0);
            }
            current.clear();
        } else {
            current.push_back(units[i]);
        }
    }
    std::vector<WCHAR*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());

    InstallMode mode = PickInstallMode(argc, argv.data(), silentByDefault);
    int m = static_cast<int>(mode);
    FUZZ_CHECK(m >= 1 && m <= 6);
    if (silentByDefault) FUZZ_CHECK(mode != InstallMode::Interactive && mode != InstallMode::SilentDefaultFolder);

    const char before[] = "C:\\before";
    for (int i = 1; i < argc; ++i) {
        std::memset(InstallSession::installPath, 0, sizeof InstallSession::installPath);
        std::memcpy(InstallSession::installPath, before, sizeof before);
        bool taken = SetInstallPathFromArgument(argv[i]) == FolderRefusal::None;
        const char* path = InstallSession::installPath;
        size_t length = strnlen(path, InstallSession::kPathSize);
        FUZZ_CHECK(length < static_cast<size_t>(InstallSession::kPathSize));
        if (taken) {
            FUZZ_CHECK(length > 3 && static_cast<int>(length) <= MaxInstallFolderBytes());
            FUZZ_CHECK(path[1] == ':' && path[2] == '\\');  // absolute, on a drive, never its root
            // No forbidden character; a trail byte of a double-byte character may be 0x7C ("|").
            for (size_t k = 0; k < length; ++k) {
                if (IsDBCSLeadByte(static_cast<BYTE>(path[k])) && k + 1 < length) {
                    ++k;
                    continue;
                }
                FUZZ_CHECK(std::strchr("\"<>|*?", path[k]) == nullptr);
            }
        } else {
            FUZZ_CHECK(std::strcmp(path, before) == 0);
        }
    }
    return 0;
}
