// The C runtime pieces a Windows program takes from its runtime library: the UTF-16 argument
// vector, shared opens of text-mode streams (line ends written as CR LF) and the wide integer parse.
#pragma once

#include <cstdio>
#include "wintypes.h"

#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

extern "C" {
extern int __argc;
extern WCHAR** __wargv;

// Opens a file by its Windows path. Mode as fopen, with "t" (the default) translating "\n" to
// "\r\n" on output and back on input, and "b" for raw bytes.
FILE* _fsopen(const char* path, const char* mode, int shareFlag);
FILE* _wfsopen(const WCHAR* path, const WCHAR* mode, int shareFlag);
int _wtoi(const WCHAR* text);
}
