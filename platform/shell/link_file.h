// The shell link binary format (.lnk, as Microsoft's MS-SHLLINK documents it): encoding a link's
// fields and decoding a file of that format.
#pragma once

#include <string>
#include "win32.h"

namespace winhost {

struct LinkData {
    std::u16string target;  // full Windows path (LinkInfo's local base path)
    std::u16string description;
    std::u16string relativePath;
    std::u16string workingDir;
    std::u16string arguments;
    std::u16string iconPath;
    int iconIndex = 0;
    int showCommand = SW_SHOWNORMAL;
    WORD hotkey = 0;
    // The target file's attributes, times and size when the link was written.
    DWORD fileAttributes = 0;
    FILETIME creationTime{};
    FILETIME accessTime{};
    FILETIME writeTime{};
    DWORD fileSize = 0;
};

// The bytes of a link file. The target is written as LinkInfo with both the code page 936 and the
// UTF-16 local base path; the strings as UTF-16 StringData.
std::string EncodeLink(const LinkData& link);
// Reads a link file's bytes; false when they are no shell link or are damaged. Every size and
// offset in the file is checked before it is used.
bool DecodeLink(const std::string& bytes, LinkData& link);
// Reads and decodes a link file of the machine; false (with the last error set) when it cannot be
// read or is no link.
bool ReadLinkFile(const std::u16string& path, LinkData& link);

}  // namespace winhost
