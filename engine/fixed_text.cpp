#include "fixed_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

bool FormatFixed(char* buffer, size_t capacity, const char* format, ...) {
    if (!buffer || capacity == 0) return false;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, capacity, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= capacity) {
        std::memset(buffer, 0, capacity);  // no cut-off text is left behind in the buffer
        return false;
    }
    return true;
}

bool AppendFixed(char* buffer, size_t capacity, const char* text) {
    if (!buffer || capacity == 0) return false;
    size_t used = strnlen(buffer, capacity);
    size_t add = std::strlen(text);
    if (used >= capacity || add >= capacity - used) return false;  // the buffer keeps what it had
    std::memcpy(buffer + used, text, add + 1);
    return true;
}
