// Walking code page 936 text by characters: a lead byte (0x81-0xFE) and the byte after it are one
// character, and that second byte may be 0x5C ("\") or 0x7C ("|") without being either.
#pragma once

#include "win32.h"

inline bool IsGbkLeadByte(BYTE c) { return c >= 0x81 && c <= 0xFE; }

// Bytes of the character that starts at text[i] (1 or 2; a lead byte before the end counts 1).
inline int GbkCharacterWidth(const char* text, int i) {
    return IsGbkLeadByte(static_cast<BYTE>(text[i])) && text[i + 1] ? 2 : 1;
}
