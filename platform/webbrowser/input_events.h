// Win32 mouse and keyboard messages as the DevTools input events a page receives.
#pragma once

#include <optional>
#include <string>
#include "devtools_pipe.h"
#include "win32.h"

namespace winhost::webbrowser {

// Input.dispatchMouseEvent parameters for a mouse message at client coordinates, or nothing for
// a message the page does not take.
std::optional<devtools::Json> MouseEventFor(UINT message, WPARAM wParam, LPARAM lParam);
// Input.dispatchKeyEvent parameters for the keys that type no character (Enter, Backspace, Tab,
// arrows, ...); characters arrive as WM_CHAR and go to the page as inserted text.
std::optional<devtools::Json> KeyEventFor(UINT message, WPARAM wParam);

// Joins WM_CHAR units into text: a high surrogate waits for its partner; control characters
// give nothing (their keys are sent as key events).
class CharacterInput {
public:
    std::optional<std::string> Take(WCHAR unit);

private:
    WCHAR m_highSurrogate = 0;
};

}  // namespace winhost::webbrowser
