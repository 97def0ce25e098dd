// winhost shot FILE.png: the machine's screen, as the displays of its programs compose it.
#include <cstdio>
#include "commands.h"
#include "winhost/desktop_driver.h"

namespace {

int RunShot(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: winhost shot FILE.png\n");
        return 2;
    }
    if (!winhost::user::driver::Screenshot(argv[0])) {
        std::fprintf(stderr, "winhost shot: cannot write %s (a program did not answer, or the file cannot be written)\n",
                     argv[0]);
        return 1;
    }
    return 0;
}

WinhostCommandRegistration shot({"shot", "shot FILE.png          the screen as a PNG file", RunShot});

}  // namespace
