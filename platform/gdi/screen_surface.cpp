// The screen: one surface of the machine's screen size that screen DCs draw on.
#include <mutex>
#include "gdi_internal.h"
#include "winhost/host.h"

namespace winhost::gdi {

std::shared_ptr<Surface> ScreenSurface() {
    static std::once_flag once;
    static std::shared_ptr<Surface> screen;
    std::call_once(once, [] {
        const auto& machine = winhost::Machine();
        screen = Surface::Create(machine.screenWidth, machine.screenHeight, 32, false);
    });
    return screen;
}

}  // namespace winhost::gdi
