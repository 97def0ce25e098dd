#include "input_events.h"

#include "winhost/host.h"

namespace winhost::webbrowser {
namespace {

int Buttons(WPARAM wParam) {
    int buttons = 0;
    if (wParam & MK_LBUTTON) buttons |= 1;
    if (wParam & MK_RBUTTON) buttons |= 2;
    if (wParam & MK_MBUTTON) buttons |= 4;
    return buttons;
}

int Modifiers() {
    int modifiers = 0;
    if (GetKeyState(VK_MENU) < 0) modifiers |= 1;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= 2;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= 8;
    return modifiers;
}

struct NamedKey {
    WPARAM vk;
    const char* key;
    const char* code;
    const char* text;  // what the key types, for the keys whose press types a character
};

constexpr NamedKey kNamedKeys[] = {
    {VK_RETURN, "Enter", "Enter", "\r"},
    {VK_BACK, "Backspace", "Backspace", nullptr},
    {VK_TAB, "Tab", "Tab", nullptr},
    {VK_ESCAPE, "Escape", "Escape", nullptr},
    {VK_DELETE, "Delete", "Delete", nullptr},
    {VK_LEFT, "ArrowLeft", "ArrowLeft", nullptr},
    {VK_RIGHT, "ArrowRight", "ArrowRight", nullptr},
    {VK_UP, "ArrowUp", "ArrowUp", nullptr},
    {VK_DOWN, "ArrowDown", "ArrowDown", nullptr},
    {VK_HOME, "Home", "Home", nullptr},
    {VK_END, "End", "End", nullptr},
    {VK_PRIOR, "PageUp", "PageUp", nullptr},
    {VK_NEXT, "PageDown", "PageDown", nullptr},
};

}  // namespace

std::optional<devtools::Json> MouseEventFor(UINT message, WPARAM wParam, LPARAM lParam) {
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    devtools::Json event = {{"x", x}, {"y", y}, {"modifiers", Modifiers()}};
    auto press = [&](const char* type, const char* button, int clickCount) {
        event["type"] = type;
        event["button"] = button;
        event["clickCount"] = clickCount;
        event["buttons"] = Buttons(wParam);
    };
    switch (message) {
    case WM_MOUSEMOVE:
        event["type"] = "mouseMoved";
        event["buttons"] = Buttons(wParam);
        event["button"] = (wParam & MK_LBUTTON) ? "left" : "none";
        return event;
    case WM_LBUTTONDOWN: press("mousePressed", "left", 1); return event;
    case WM_LBUTTONDBLCLK: press("mousePressed", "left", 2); return event;
    case WM_LBUTTONUP: press("mouseReleased", "left", 1); return event;
    case WM_RBUTTONDOWN: press("mousePressed", "right", 1); return event;
    case WM_RBUTTONUP: press("mouseReleased", "right", 1); return event;
    case WM_MBUTTONDOWN: press("mousePressed", "middle", 1); return event;
    case WM_MBUTTONUP: press("mouseReleased", "middle", 1); return event;
    case WM_MOUSEWHEEL:
        // The wheel message carries screen coordinates; the caller passes client ones.
        event["type"] = "mouseWheel";
        event["deltaX"] = 0;
        event["deltaY"] = -static_cast<short>(HIWORD(wParam));
        return event;
    default:
        return std::nullopt;
    }
}

std::optional<devtools::Json> KeyEventFor(UINT message, WPARAM wParam) {
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP)
        return std::nullopt;
    for (const NamedKey& named : kNamedKeys) {
        if (named.vk != wParam) continue;
        bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        devtools::Json event = {{"type", down ? (named.text ? "keyDown" : "rawKeyDown") : "keyUp"},
                                {"windowsVirtualKeyCode", static_cast<int>(wParam)},
                                {"key", named.key},
                                {"code", named.code},
                                {"modifiers", Modifiers()}};
        if (down && named.text) {
            event["text"] = named.text;
            event["unmodifiedText"] = named.text;
        }
        return event;
    }
    return std::nullopt;
}

std::optional<std::string> CharacterInput::Take(WCHAR unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_highSurrogate = unit;
        return std::nullopt;
    }
    std::u16string text;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!m_highSurrogate) return std::nullopt;
        text = {m_highSurrogate, unit};
    } else {
        if (unit < 0x20 || unit == 0x7F) {
            m_highSurrogate = 0;
            return std::nullopt;
        }
        text = {unit};
    }
    m_highSurrogate = 0;
    return Utf16ToUtf8(text);
}

}  // namespace winhost::webbrowser
