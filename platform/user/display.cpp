// Where the composed screen goes. WINHOST_DISPLAY chooses: "headless" keeps the screen in memory,
// "sdl" shows it in a window on the Linux desktop; without the variable a real window is used when
// an X or Wayland display is there. WINHOST_SCREENSHOT names a PNG file that receives the screen
// after every change, on either display.
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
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

// A 64-bit digest of one row of the screen, to tell a changed frame from a repeated one.
uint64_t RowDigest(const gdi::Surface& screen, int y) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    size_t rowBytes = static_cast<size_t>(screen.width) * screen.bitsPerPixel / 8;
    const unsigned char* row = screen.Row(y);
    size_t x = 0;
    for (; x + 8 <= rowBytes; x += 8) {
        uint64_t v;
        std::memcpy(&v, row + x, 8);
        h = (h ^ v) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; x < rowBytes; ++x) h = (h ^ row[x]) * 0x100000001B3ull;
    return h;
}

class ScreenshotDisplay : public Display {
public:
    ScreenshotDisplay(std::unique_ptr<Display> inner, std::string path) : inner_(std::move(inner)), path_(std::move(path)) {}
    void Present(const RECT& rect) override {
        inner_->Present(rect);
        std::lock_guard lock(mutex_);  // threads with windows each flush their own passes
        auto screen = gdi::ScreenSurface();
        // A pass that left the pixels as they were (a window shown at alpha 0, a repaint of the
        // same picture) is no new frame: the file keeps the one it has. Only the rows the pass
        // composed can have changed.
        if (rowDigests_.size() != static_cast<size_t>(screen->height)) {
            rowDigests_.assign(screen->height, 0);
            written_ = false;
        }
        bool changed = !written_;
        int top = std::max<int>(0, rect.top), bottom = std::min<int>(screen->height, rect.bottom);
        for (int y = top; y < bottom; ++y) {
            uint64_t digest = RowDigest(*screen, y);
            if (digest != rowDigests_[y] || !written_) {
                rowDigests_[y] = digest;
                changed = true;
            }
        }
        if (!changed) return;
        if (!written_)
            for (int y = 0; y < screen->height; ++y) rowDigests_[y] = RowDigest(*screen, y);
        // Readers polling the file see whole frames only: the new one replaces the old at once.
        std::string tmp = path_ + "." + std::to_string(getpid()) + ".tmp";
        written_ = gdi::WritePng(*screen, tmp, false, gdi::PngSpeed::Fast) && std::rename(tmp.c_str(), path_.c_str()) == 0;
    }
    void CursorChanged(UINT_PTR id) override { inner_->CursorChanged(id); }
    void ClipboardChanged(const std::u16string& text) override { inner_->ClipboardChanged(text); }

private:
    std::unique_ptr<Display> inner_;
    std::string path_;
    std::mutex mutex_;
    bool written_ = false;
    std::vector<uint64_t> rowDigests_;  // of the frame in the file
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
