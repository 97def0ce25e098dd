// Base64 as DevTools carries binary data (screencast frames) inside its JSON messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace winhost::webbrowser {

// The decoded bytes, or nothing when the text holds a character outside the alphabet or ends
// in the middle of a group.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace winhost::webbrowser
