// winhost taskbar: the buttons of the taskbar the layer draws while windows are minimised, left to
// right, one line each: the minimised window's handle, process id, title, and the button's
// left,top,right,bottom on the screen (tab-separated). `winhost click` on a button restores its window.
#include <cstdio>
#include "commands.h"
#include "winhost/desktop_driver.h"
#include "winhost/host.h"

namespace {

int RunTaskbar(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: winhost taskbar\n");
        return 2;
    }
    for (auto& b : winhost::user::driver::TaskbarEntries())
        std::printf("%#llx\t%u\t%s\t%d,%d,%d,%d\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(b.handle)),
                    static_cast<unsigned>(b.pid), winhost::Utf16ToUtf8(b.title).c_str(), static_cast<int>(b.rect.left),
                    static_cast<int>(b.rect.top), static_cast<int>(b.rect.right), static_cast<int>(b.rect.bottom));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

WinhostCommandRegistration taskbar({"taskbar", "taskbar                the taskbar's buttons (minimised windows)", RunTaskbar});

}  // namespace
