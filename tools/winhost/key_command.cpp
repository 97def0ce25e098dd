// winhost key NAME: a key pressed and released on the foreground window's focus, as a keyboard
// gives it (WM_KEYDOWN, WM_CHAR after translation, WM_KEYUP; WM_SYSKEYDOWN with Alt), with Alt+,
// Ctrl+ and Shift+ in front in any order (Ctrl+V, Shift+Left).
#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include "commands.h"
#include "winhost/desktop_driver.h"

namespace {

struct NamedKey {
    const char* name;
    UINT vk;
};

constexpr NamedKey kKeys[] = {
    {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB}, {"Backspace", VK_BACK},
    {"End", VK_END},      {"Home", VK_HOME},     {"Space", VK_SPACE}, {"F4", VK_F4},
    {"Left", VK_LEFT},    {"Right", VK_RIGHT},   {"Up", VK_UP},       {"Down", VK_DOWN},
    {"Delete", VK_DELETE}, {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT},
};

// A key name (any case), a letter or a digit; 0 when unknown.
UINT KeyCode(const std::string& name) {
    for (auto& k : kKeys)
        if (strcasecmp(k.name, name.c_str()) == 0) return k.vk;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
    return 0;
}

int RunKey(int argc, char** argv) {
    std::string name = argc == 1 ? argv[0] : "";
    bool alt = false, ctrl = false, shift = false;
    for (bool more = true; more;) {
        more = false;
        for (auto [prefix, flag] : {std::pair<const char*, bool*>{"Alt+", &alt}, {"Ctrl+", &ctrl}, {"Shift+", &shift}}) {
            size_t n = std::strlen(prefix);
            if (name.size() > n && strncasecmp(name.c_str(), prefix, n) == 0) {
                *flag = more = true;
                name = name.substr(n);
            }
        }
    }
    UINT vk = KeyCode(name);
    if (argc != 1 || !vk) {
        std::fprintf(stderr, "usage: winhost key NAME (Enter, Escape, Tab, Backspace, Delete, End, Home, Space, F4, Left, "
                             "Right, Up, Down, PageUp, PageDown, a letter or a digit; Alt+, Ctrl+ or Shift+ before "
                             "any of them)\n");
        return 2;
    }
    if (!winhost::user::driver::Key(vk, alt, ctrl, shift)) {
        std::fprintf(stderr, "winhost key: no foreground window of a running program\n");
        return 1;
    }
    return 0;
}

WinhostCommandRegistration key({"key", "key NAME               a key on the foreground window (Enter, Alt+F4, Ctrl+V, Shift+Left, a, 1, ...)", RunKey});

}  // namespace
