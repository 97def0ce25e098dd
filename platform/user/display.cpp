// Where the composed screen goes. WINHOST_DISPLAY chooses: "headless" keeps the screen in memory,
// "sdl" shows it in a window on the Linux desktop; without the variable a real window is used when
// an X or Wayland display is there. WINHOST_SCREENSHOT names a PNG file that receives the screen
// after every change, on either display.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include "user_internal.h"

namespace winhost::user {
namespace {

class HeadlessDisplay : public Display {
public:
    void Present(const RECT&) override {}
    void CursorChanged(UINT_PTR) override {}
};

class ScreenshotDisplay : public Display {
public:
    ScreenshotDisplay(std::unique_ptr<Display> inner, std::string path) : inner_(std::move(inner)), path_(std::move(path)) {}
    void Present(const RECT& rect) override {
        inner_->Present(rect);
        gdi::WritePng(*gdi::ScreenSurface(), path_);
    }
    void CursorChanged(UINT_PTR id) override { inner_->CursorChanged(id); }
    void ClipboardChanged(const std::u16string& text) override { inner_->ClipboardChanged(text); }

private:
    std::unique_ptr<Display> inner_;
    std::string path_;
};

std::unique_ptr<Display> Choose() {
    const char* choice = std::getenv("WINHOST_DISPLAY");
    bool hasDesktop = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                      (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    bool wantSdl = choice ? std::strcmp(choice, "sdl") == 0 : hasDesktop;
    std::unique_ptr<Display> d;
    if (wantSdl) d = MakeSdlDisplay();
    if (!d) d = MakeHeadlessDisplay();
    if (const char* shot = std::getenv("WINHOST_SCREENSHOT"); shot && *shot)
        d = std::make_unique<ScreenshotDisplay>(std::move(d), shot);
    return d;
}

}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

namespace {
std::atomic<Display*> g_started{nullptr};
}

Display& CurrentDisplay() {
    static std::unique_ptr<Display> display = Choose();
    g_started = display.get();
    return *display;
}

Display* StartedDisplay() { return g_started.load(); }

}  // namespace winhost::user
