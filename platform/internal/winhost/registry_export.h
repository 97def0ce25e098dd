// The machine's registry store as .reg text, for people to read (the host layer's own service,
// used by `winhost reg export`; never by the installer).
//
// Format: "Windows Registry Editor Version 5.00", a blank line, then for every key, parents
// before children and subkeys in enumeration order, a "[HKEY_LOCAL_MACHINE\path]" line, its
// values in enumeration order and a blank line. A value line is `"name"=data`, or `@=data` for
// the default value; `\` and `"` in a name are written `\\` and `\"`. Data:
//   - REG_SZ whose bytes are exactly one well-formed UTF-16 string with its terminator and
//     without control characters other than tab: "text" (escaped as names are);
//   - any other REG_SZ (no terminator, embedded nulls, odd size, ...): hex(1):bytes, so that the
//     exact bytes stay visible;
//   - REG_DWORD of exactly 4 bytes: dword:xxxxxxxx (8 hex digits);
//   - REG_BINARY: hex:bytes; every other type (and a DWORD of another size): hex(N):bytes with the
//     type N in hex (hex(2) for REG_EXPAND_SZ, hex(7) for REG_MULTI_SZ, hex(b) for REG_QWORD).
// bytes are two lower-case hex digits each, separated by commas, on one line (no wrapping); no
// bytes leaves nothing after the colon. The text is UTF-8 with LF line ends.
#pragma once

#include <string>
#include <string_view>
#include "winhost/wintypes.h"
#include "winhost/winerror.h"

namespace winhost {

// Writes the key `keyPath` and all below it into `text`. keyPath is a root ("HKEY_LOCAL_MACHINE"
// or "HKLM", likewise HKCU, HKCR, HKU, HKCC) and optionally "\subkey\..."; empty means the whole
// store (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS). Paths are taken as stored, with no
// 32-bit redirection (name HKLM\SOFTWARE\WOW6432Node\... to see a 32-bit program's keys); section
// headers show the key's place in the store (HKCR\x appears as HKEY_LOCAL_MACHINE\SOFTWARE\Classes\x
// or HKEY_CURRENT_USER\Software\Classes\x). Returns ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when the
// key does not exist, ERROR_BAD_PATHNAME for a path that names no root, or the store's error.
DWORD ExportRegistry(std::u16string_view keyPath, std::string& text);

// The user's SID-like name under HKEY_USERS (that key is HKEY_CURRENT_USER).
std::u16string RegistryUserSid();

}  // namespace winhost
