// winhost type TEXT: UTF-8 text typed into the foreground window's focus, character by character.
#include <cstdio>
#include "commands.h"
#include "winhost/desktop_driver.h"
#include "winhost/host.h"

namespace {

int RunType(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: winhost type TEXT\n");
        return 2;
    }
    if (!winhost::user::driver::Type(winhost::Utf8ToUtf16(argv[0]))) {
        std::fprintf(stderr, "winhost type: no foreground window of a running program\n");
        return 1;
    }
    return 0;
}

WinhostCommandRegistration type({"type", "type TEXT              UTF-8 text typed on the foreground window", RunType});

}  // namespace
