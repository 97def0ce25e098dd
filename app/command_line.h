// Reading the command line: which mode the installer runs in, and the install path it is given
// or finds by default.
#pragma once

#include "win32.h"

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

// Sets InstallSession::installPath from a path argument: converted to code page 936 and cleaned.
// False, with nothing changed, when it is empty or does not fit.
bool SetInstallPathFromArgument(const WCHAR* argument);

// Expands InstallSession::installPath as the default folder: "/" becomes "\", a leading
// "{VARIABLE}" becomes that variable's value, and a path without a drive is made absolute
// against the current folder. False, with the path left unusable, when the result does not fit.
bool DiscoverDefaultInstallPath();

// An install path the engine can work with: not empty and not longer than its buffers allow.
bool IsUsableInstallPath(const char* path);
