// winhost windows: the visible top-level windows of the machine's desktop, front first, one line
// each: handle, process id, class, title, left,top,right,bottom on the screen, alpha (tab-separated).
#include <cstdio>
#include "commands.h"
#include "winhost/desktop_driver.h"
#include "winhost/host.h"

namespace {

int RunWindows(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: winhost windows\n");
        return 2;
    }
    for (auto& w : winhost::user::driver::VisibleWindows())
        std::printf("%#llx\t%u\t%s\t%s\t%d,%d,%d,%d\t%u\n",
                    static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(w.handle)), static_cast<unsigned>(w.pid),
                    winhost::Utf16ToUtf8(w.cls).c_str(), winhost::Utf16ToUtf8(w.title).c_str(),
                    static_cast<int>(w.rect.left), static_cast<int>(w.rect.top), static_cast<int>(w.rect.right),
                    static_cast<int>(w.rect.bottom), static_cast<unsigned>(w.alpha));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

WinhostCommandRegistration windows({"windows", "windows                the visible top-level windows, front first", RunWindows});

}  // namespace
