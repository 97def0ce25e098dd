// winhost lnk FILE: prints the fields of a shell link (.lnk) file, read through the layer's
// shell link object. FILE is a host path or a Windows path of the machine.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "commands.h"
#include "win32.h"
#include "winhost/host.h"

namespace {

const char* ShowName(int show) {
    switch (show) {
    case SW_SHOWMAXIMIZED: return "maximized";
    case SW_SHOWMINNOACTIVE: return "minimized";
    default: return "normal";
    }
}

int Run(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: winhost lnk FILE\n");
        return 2;
    }
    std::string arg = argv[0];
    // "C:..." or a path with backslashes is a Windows path; anything else is the host's.
    bool windows = (arg.size() >= 2 && arg[1] == ':') || arg.find('\\') != std::string::npos;
    std::u16string path = winhost::Utf8ToUtf16(arg);
    if (!windows) {
        char real[PATH_MAX];
        path = winhost::WindowsPathFromHost(realpath(arg.c_str(), real) ? std::string(real) : arg);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    int status = 1;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        HRESULT hr = file->Load(path.c_str(), STGM_READ);
        if (FAILED(hr)) {
            std::fprintf(stderr, "winhost lnk: %s is no readable link (0x%08X)\n", arg.c_str(), static_cast<unsigned>(hr));
        } else {
            WCHAR text[32768];
            auto field = [&](const char* name, HRESULT got) {
                std::printf("%-18s%s\n", name, SUCCEEDED(got) ? winhost::Utf16ToUtf8(text).c_str() : "");
            };
            field("target:", link->GetPath(text, 32768, nullptr, SLGP_RAWPATH));
            field("arguments:", link->GetArguments(text, 32768));
            field("working folder:", link->GetWorkingDirectory(text, 32768));
            int show = SW_SHOWNORMAL;
            link->GetShowCmd(&show);
            std::printf("%-18s%d (%s)\n", "show command:", show, ShowName(show));
            int index = 0;
            link->GetIconLocation(text, 32768, &index);
            if (text[0]) {
                std::printf("%-18s%s,%d\n", "icon:", winhost::Utf16ToUtf8(text).c_str(), index);
            } else {
                std::printf("%-18s\n", "icon:");
            }
            field("description:", link->GetDescription(text, 32768));
            status = 0;
        }
    }
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return status;
}

WinhostCommandRegistration registration({"lnk", "lnk FILE          print a shell link's target, arguments, working folder, show command, icon", Run});

}  // namespace
