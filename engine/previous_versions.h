// Removing what an earlier installation left: its Add/Remove Programs entries, the listed old
// files and folders, and its desktop links. An earlier install is known by the uninstall log in
// its folder: Inno Setup's "unins000.dat" or this installer's "uninstall.dat".
#pragma once

#include "win32.h"

// Takes an existing install's "InstallLocation" as InstallSession::installPath; true when it did.
bool ReadPreviousInstallLocation();

void RemovePreviousUninstallEntries(const WCHAR* installFolder);
void DeleteUninstallKeys(const WCHAR* name);
void RemoveOldFiles();
void RemovePreviousDesktopShortcuts();
