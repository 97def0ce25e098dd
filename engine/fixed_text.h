// Formatting into the engine's fixed buffers. Text that does not fit is refused and the call
// returns false: FormatFixed leaves the buffer all NUL bytes, AppendFixed leaves the buffer as it was.
// Nothing is ever written past the end.
#pragma once

#include <cstddef>

constexpr size_t kCommandBufferSize = 310;  // icon-animation command lines
constexpr size_t kPathBufferSize = 260;     // paths
constexpr size_t kNameBufferSize = 64;      // the uninstall record's link name

bool FormatFixed(char* buffer, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool AppendFixed(char* buffer, size_t capacity, const char* text);
