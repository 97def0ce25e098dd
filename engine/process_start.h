// Starting programs: every program the installer or the uninstaller starts goes through here.
// Nothing started here is waited for beyond a short, fixed time, and no exit code is read.
#pragma once

#include "win32.h"

// Starts `program` (or the program the command line names first, when `program` is null) in a new
// console with a normally shown window, in `folder` (null: the caller's current folder), and waits
// for it at most `waitMs` (0: not at all). False when it could not be started.
bool StartProgram(const WCHAR* program, LPWSTR commandLine, const WCHAR* folder, DWORD waitMs);

// Starts a command line in the installer's current folder and waits for it at most `waitMs`.
void RunCommandLine(LPWSTR commandLine, DWORD waitMs = 3000);
// The same for a code page 936 command of at most 1199 bytes, waiting at most 1000 ms.
void RunCommandLineAnsi(const char* commandLine);
