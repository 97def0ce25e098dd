// winhost click X Y: the left button pressed and released at a point of the screen, taken by the
// process whose window is there as a click of its display.
#include <cstdio>
#include <cstdlib>
#include "commands.h"
#include "winhost/desktop_driver.h"

namespace {

bool ParseInt(const char* text, int& value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -100000 || v > 100000) return false;
    value = static_cast<int>(v);
    return true;
}

int RunClick(int argc, char** argv) {
    int x, y;
    if (argc != 2 || !ParseInt(argv[0], x) || !ParseInt(argv[1], y)) {
        std::fprintf(stderr, "usage: winhost click X Y\n");
        return 2;
    }
    if (!winhost::user::driver::Click(x, y)) {
        std::fprintf(stderr, "winhost click: no window of a running program at %d,%d\n", x, y);
        return 1;
    }
    return 0;
}

WinhostCommandRegistration click({"click", "click X Y              a left click at a point of the screen", RunClick});

}  // namespace
