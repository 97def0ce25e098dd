// Removing what an earlier installation left: its Add/Remove Programs entries, the listed old
// files and folders, and its desktop links. An earlier install is known by the uninstall log in
// its folder: Inno Setup's "unins000.dat" or this installer's "uninstall.dat".
#pragma once

#include "win32.h"

// Takes an existing install's "InstallLocation" as InstallSession::installPath; true when it did.
bool ReadPreviousInstallLocation();

// Whether the folder holds an earlier install of this client (its uninstall record, an Inno Setup
// log or the client's program). Only such a folder has its old files cleaned up.
bool IsEarlierInstallFolder(const WCHAR* folder);

// Keeps the names of an Inno Setup log found in the folder before the cleanup removes it, so the
// desktop links it named are still removed at the end of the install.
void RememberPreviousInstallLog(const WCHAR* folder);

// Deletes the Add/Remove Programs keys the folder's uninstall log names, when they belong to an
// install in that folder (their "InstallLocation").
void RemovePreviousUninstallEntries(const WCHAR* installFolder);
void DeleteUninstallKeys(const WCHAR* name, const WCHAR* installFolder);
// Deletes the cleanup list's entries under the install path; the caller makes sure the folder
// holds an earlier install. Links are removed as links, never followed.
void RemoveOldFiles();
// Deletes the desktop links the uninstall log names (only ".lnk" files of the common desktop).
void RemovePreviousDesktopShortcuts();
