// Ending the installer from inside a window: every way out of the wizard ends the process there,
// with the windows still up. Tests put a recorder in place of the real end.
#pragma once

#include "win32.h"

// Ends the process with `exitCode` (ExitProcess unless replaced).
void EndInstallerProcess(UINT exitCode);

// Replaces the end of the process; returns the one it replaced. A replacement returns, so the
// caller's code after EndInstallerProcess must leave its window in a sane state.
using InstallerEnder = void (*)(UINT exitCode);
InstallerEnder SetInstallerEnder(InstallerEnder ender);
