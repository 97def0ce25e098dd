// Building UTF-16 paths in the engine's fixed buffers.
#pragma once

#include <initializer_list>
#include "win32.h"

// Joins the parts into `out` (capacity characters with the terminator); false, with `out`
// empty, when the result would not fit.
bool JoinWide(WCHAR* out, int capacity, std::initializer_list<LPCWSTR> parts);

// Converts code page 936 text into `out`; false, with `out` empty, when it does not fit.
bool AnsiToWide(const char* text, WCHAR* out, int capacity);
