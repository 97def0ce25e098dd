// The display in a real window (SDL2). A thread of its own owns the SDL window: it sleeps in
// SDL_WaitEvent, copies the changed part of the screen into the window when the composer asks,
// and turns mouse, keyboard and text input (Chinese from the desktop's input method included)
// into the layer's input.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <condition_variable>
#include <thread>
#include "user_internal.h"
#include "winhost/host.h"

namespace winhost::user {
namespace {

// SDL2 is opened when a program first shows a real window instead of being linked: linked, it
// brought in some fifty libraries (sound, X11, Wayland, ...) that every program of the layer
// loaded at its start, headless ones included, for about 5 ms each.
#define WINHOST_SDL_FUNCTIONS(X)                                                                          \
    X(CreateRenderer) X(CreateSystemCursor) X(CreateTexture) X(CreateWindow) X(GetClipboardText)         \
    X(HasClipboardText) X(Init) X(PushEvent) X(RegisterEvents) X(RenderCopy) X(RenderPresent)            \
    X(RenderSetLogicalSize) X(SetClipboardText) X(SetCursor) X(StartTextInput) X(UpdateTexture)          \
    X(WaitEvent) X(free)

struct SdlLibrary {
#define WINHOST_SDL_MEMBER(name) decltype(&::SDL_##name) SDL_##name = nullptr;
    WINHOST_SDL_FUNCTIONS(WINHOST_SDL_MEMBER)
#undef WINHOST_SDL_MEMBER
};

// The library with every function this display calls, or null when SDL2 is not installed.
const SdlLibrary* OpenSdl() {
    static const SdlLibrary* opened = []() -> const SdlLibrary* {
        void* module = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!module) return nullptr;
        static SdlLibrary sdl;
        bool complete = true;
#define WINHOST_SDL_RESOLVE(name) \
    complete = complete && (sdl.SDL_##name = reinterpret_cast<decltype(sdl.SDL_##name)>(dlsym(module, "SDL_" #name)));
        WINHOST_SDL_FUNCTIONS(WINHOST_SDL_RESOLVE)
#undef WINHOST_SDL_RESOLVE
        return complete ? &sdl : nullptr;
    }();
    return opened;
}

UINT VirtualKey(SDL_Keycode k, bool& translate) {
    translate = true;
    if (k >= SDLK_a && k <= SDLK_z) return translate = false, static_cast<UINT>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return translate = false, static_cast<UINT>('0' + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE: translate = false; return VK_SPACE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LSHIFT: return VK_LSHIFT;
        case SDLK_RSHIFT: return VK_RSHIFT;
        case SDLK_LCTRL: return VK_LCONTROL;
        case SDLK_RCTRL: return VK_RCONTROL;
        case SDLK_F4: return VK_F4;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
    }
    return 0;
}

class SdlDisplay : public Display {
public:
    explicit SdlDisplay(const SdlLibrary& sdl) : sdl_(&sdl) {}

    bool Start() {
        std::unique_lock lock(m_);
        thread_ = std::thread([this] { Run(); });
        thread_.detach();
        cv_.wait(lock, [this] { return state_ != 0; });
        return state_ == 1;
    }

    void Present(const RECT& rect) override {
        {
            std::lock_guard lock(m_);
            UnionRect(&dirty_, &dirty_, &rect);
        }
        Push(1);
    }

    void CursorChanged(UINT_PTR id) override {
        cursorId_ = id;
        Push(2);
    }

    void ClipboardChanged(const std::u16string& text) override {
        {
            std::lock_guard lock(m_);
            clipboard_ = Utf16ToUtf8(text);
        }
        Push(3);
    }

private:
    void Push(int code) {
        SDL_Event e{};
        e.type = eventType_;
        e.user.code = code;
        sdl_->SDL_PushEvent(&e);
    }

    void Run() {
        auto screen = gdi::ScreenSurface();
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        bool ok = sdl_->SDL_Init(SDL_INIT_VIDEO) == 0;
        if (ok) {
            window = sdl_->SDL_CreateWindow("winhost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen->width,
                                      screen->height, SDL_WINDOW_RESIZABLE);
            renderer = window ? sdl_->SDL_CreateRenderer(window, -1, 0) : nullptr;
            if (renderer) {
                sdl_->SDL_RenderSetLogicalSize(renderer, screen->width, screen->height);
                texture = sdl_->SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            screen->width, screen->height);
            }
            eventType_ = sdl_->SDL_RegisterEvents(1);
            ok = texture != nullptr;
        }
        {
            std::lock_guard lock(m_);
            state_ = ok ? 1 : 2;
            cv_.notify_all();
        }
        if (!ok) return;
        sdl_->SDL_StartTextInput();
        dirty_ = RECT{0, 0, screen->width, screen->height};
        Show(renderer, texture, *screen);
        SDL_Event e;
        while (sdl_->SDL_WaitEvent(&e)) {
            if (e.type == eventType_) {
                if (e.user.code == 1) Show(renderer, texture, *screen);
                if (e.user.code == 2) SetShape();
                if (e.user.code == 3) {
                    std::string text;
                    {
                        std::lock_guard lock(m_);
                        text = clipboard_;
                    }
                    sdl_->SDL_SetClipboardText(text.c_str());
                }
                continue;
            }
            switch (e.type) {
                case SDL_MOUSEMOTION:
                    InjectInput(InputEvent{InputEvent::Move, POINT{e.motion.x, e.motion.y}});
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
                    InputEvent in{InputEvent::Move, POINT{e.button.x, e.button.y}};
                    InjectInput(in);
                    in.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Down : InputEvent::Up;
                    in.right = e.button.button == SDL_BUTTON_RIGHT;
                    InjectInput(in);
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    bool translate;
                    UINT vk = VirtualKey(e.key.keysym.sym, translate);
                    if (!vk) break;
                    InputEvent in{e.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp};
                    in.key = vk;
                    in.translate = translate;
                    InjectInput(in);
                    break;
                }
                case SDL_TEXTINPUT:
                    for (char16_t c : Utf8ToUtf16(e.text.text)) {
                        InputEvent in{InputEvent::Char};
                        in.key = c;
                        InjectInput(in);
                    }
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        std::lock_guard lock(m_);
                        dirty_ = RECT{0, 0, screen->width, screen->height};
                        Show(renderer, texture, *screen, false);
                    }
                    break;
                case SDL_CLIPBOARDUPDATE:
                    // Text copied on the host's desktop (or the echo of our own) becomes the machine's.
                    if (sdl_->SDL_HasClipboardText()) {
                        char* text = sdl_->SDL_GetClipboardText();
                        if (text) HostClipboardChanged(Utf8ToUtf16(text));
                        sdl_->SDL_free(text);
                    }
                    break;
                case SDL_QUIT:
                    // Closing the real window is a close request to the active window.
                    if (HWND a = ForegroundWindow()) PostMessageW(a, WM_SYSCOMMAND, SC_CLOSE, 0);
                    break;
            }
        }
    }

    void Show(SDL_Renderer* renderer, SDL_Texture* texture, const Surface& screen, bool lock = true) {
        std::unique_lock guard(m_, std::defer_lock);
        if (lock) guard.lock();
        RECT r = dirty_;
        dirty_ = RECT{};
        if (!IsRectEmpty(&r)) {
            SDL_Rect sr{r.left, r.top, r.right - r.left, r.bottom - r.top};
            sdl_->SDL_UpdateTexture(texture, &sr, screen.Row(r.top) + r.left * 4, static_cast<int>(screen.pitch));
        }
        sdl_->SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        sdl_->SDL_RenderPresent(renderer);
    }

    void SetShape() {
        SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
        UINT_PTR id = cursorId_;
        if (id == 32649) shape = SDL_SYSTEM_CURSOR_HAND;
        if (id == 32513) shape = SDL_SYSTEM_CURSOR_IBEAM;
        if (id == 32514) shape = SDL_SYSTEM_CURSOR_WAIT;
        if (!cursors_[shape]) cursors_[shape] = sdl_->SDL_CreateSystemCursor(shape);
        sdl_->SDL_SetCursor(cursors_[shape]);
    }

    const SdlLibrary* sdl_;
    std::mutex m_;
    std::condition_variable cv_;
    std::thread thread_;
    int state_ = 0;
    Uint32 eventType_ = 0;
    RECT dirty_{};
    std::string clipboard_;
    std::atomic<UINT_PTR> cursorId_{0};
    SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
};

}  // namespace

std::unique_ptr<Display> MakeSdlDisplay() {
    const SdlLibrary* sdl = OpenSdl();
    if (!sdl) return nullptr;
    auto d = std::make_unique<SdlDisplay>(*sdl);
    if (!d->Start()) return nullptr;
    return d;
}

}  // namespace winhost::user
