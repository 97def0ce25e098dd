// Reading the command line: which mode the installer runs in, and the install path it is given
// or finds by default.
#pragma once

#include "win32.h"
#include "install_folder.h"

enum class InstallMode {
    SilentPathLaunchShortcuts = 1,  // /s <any> <path> <launch> <shortcuts>
    SilentPathLaunch = 2,           // /s <any> <path> <launch>
    SilentPath = 3,                 // /s <any> <path>
    SilentByDefault = 4,            // the build installs silently whatever the arguments
    SilentDefaultFolder = 5,        // /s [...]
    Interactive = 6,
};

// argc counts the program name; a switch is "/verysilent" or "/s" (any case) as argument 1.
InstallMode PickInstallMode(int argc, WCHAR** argv, bool silentByDefault);

// Replaces every "?" of a path argument (also what code page 936 could not hold) by a blank.
void CleanPathArgument(char* path);

// Exit codes of the silent modes. A complete install keeps the installer's traditional 2.
enum SetupExitCode {
    kExitRefused = 1,           // nothing was changed: a refused folder, or the install could not start
    kExitInstalled = 2,         // installed completely
    kExitIncomplete = 3,        // installed, but some files could not be written (see the install log)
    kExitNothingInstalled = 4,  // the install folder could not be created: nothing was installed
};

// Sets InstallSession::installPath from a path argument: every "?" becomes a blank, then the
// install-folder guard checks it and makes it absolute. On a refusal nothing is changed.
FolderRefusal SetInstallPathFromArgument(const WCHAR* argument);

// Expands InstallSession::installPath as the default folder: "/" becomes "\", a leading
// "{VARIABLE}" becomes that variable's value, and a path without a drive is made absolute
// against the current folder. False, with the path left unusable, when the result does not fit.
bool DiscoverDefaultInstallPath();

// The default folder discovered, then checked by the install-folder guard.
FolderRefusal DiscoverAndCheckDefaultInstallPath();
