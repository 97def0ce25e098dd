// winhost reg export [KEY]: the registry store as .reg text on stdout.
#include <cstdio>
#include <cstring>
#include <string>
#include "commands.h"
#include "winhost/host.h"
#include "winhost/registry_export.h"

namespace {

int RunReg(int argc, char** argv) {
    if (argc < 1 || std::strcmp(argv[0], "export") != 0 || argc > 2) {
        std::fprintf(stderr, "usage: winhost reg export [KEY]\n");
        return 2;
    }
    std::string key = argc == 2 ? argv[1] : "";
    std::string text;
    DWORD err = winhost::ExportRegistry(winhost::Utf8ToUtf16(key), text);
    if (err == ERROR_FILE_NOT_FOUND) {
        std::fprintf(stderr, "winhost reg export: key '%s' does not exist\n", key.c_str());
        return 1;
    }
    if (err == ERROR_BAD_PATHNAME) {
        std::fprintf(stderr, "winhost reg export: '%s' is not a registry key path (HKLM\\..., HKEY_CURRENT_USER\\..., ...)\n",
                     key.c_str());
        return 1;
    }
    if (err != ERROR_SUCCESS) {
        std::fprintf(stderr, "winhost reg export: cannot read the registry store %s/registry.db (error %u)\n",
                     winhost::MachineRoot().c_str(), static_cast<unsigned>(err));
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

WinhostCommandRegistration reg({"reg", "reg export [KEY]      the registry (or KEY and below) as .reg text", RunReg});

}  // namespace
