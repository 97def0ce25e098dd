// How much room a drive has for the install, and how much the install needs.
#pragma once

#include "win32.h"

// Free space available to the calling user on the drive named by the path's first two characters
// ("D:" of D:\Games\x), in MiB; 0 when the drive cannot be asked (a network path, no such drive).
float GetFreeSpaceMiB(const WCHAR* path);

// The least free space, in MiB, the wizard accepts for an install: never below 22 MiB, and never
// below what the payload this build carries takes on the disk, with a margin for the install's own
// records and the file system's rounding.
float RequiredFreeSpaceMiB();
