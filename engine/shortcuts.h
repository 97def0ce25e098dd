// The start-menu group and the desktop, Quick Launch and taskbar links of the client.
#pragma once

#include "win32.h"

// Writes a shell link to `target` (working folder: the target's folder, normal window) at
// `linkPath`, with optional arguments.
void CreateShellLink(const WCHAR* target, const WCHAR* linkPath, const WCHAR* arguments);

// A shell special folder's path, or an empty string when the shell cannot name it.
void GetSpecialFolderPath(int folder, WCHAR (&path)[MAX_PATH]);

void CreateStartMenuShortcuts();
void CreateDesktopAndTaskbarShortcuts();
