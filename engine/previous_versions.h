// Removing what an earlier installation left: its Add/Remove Programs entries, the listed old
// files and folders, and its desktop links.
#pragma once

#include "win32.h"

void RemovePreviousUninstallEntries(const WCHAR* installFolder);
void RemoveOldFiles();
void RemovePreviousDesktopShortcuts();
