// Wide text held in a string of WCHAR, whatever WCHAR is on the platform (char16_t over the host
// layer, wchar_t on Windows). Literals for it are TEXT("...").
#pragma once

#include <string>
#include <string_view>
#include "win32.h"

using WideString = std::basic_string<WCHAR>;
using WideStringView = std::basic_string_view<WCHAR>;
