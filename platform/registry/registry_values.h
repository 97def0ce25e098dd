// The value operations the W and A functions share.
#pragma once

#include "registry_internal.h"

namespace winhost::reg {

// The stored value of `name` under an open key.
DWORD QueryValue(HKEY key, std::u16string_view name, ValueRow& value);
// Gives the caller the type and `bytes` (the value's data, or its ANSI form): a size query when
// `data` is null, ERROR_MORE_DATA with the needed size when the buffer is small.
DWORD HandOutValue(const ValueRow& value, const std::string& bytes, LPDWORD type, LPBYTE data, LPDWORD size);
DWORD SetValue(HKEY key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size);

bool IsStringType(DWORD type);  // REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ
// The size Windows stores for string data of `charSize`-byte characters: `size`, or one character
// more when the data does not end in NUL and a NUL character follows it in memory.
DWORD SizeWithTerminator(DWORD type, const BYTE* data, DWORD size, DWORD charSize);

}  // namespace winhost::reg
