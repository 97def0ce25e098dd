// How the last install went. The worker records every step that failed; the entry point and the
// progress page read the result once installDone is set (the worker alone writes it before then).
#pragma once

#include "win32.h"

enum class InstallOutcome {
    Complete,          // every step did what it had to
    Incomplete,        // installed, but some files or records could not be written whole
    NothingInstalled,  // the install folder could not be made: nothing was registered
};

// Forgets earlier failures; called by the worker as it starts.
void ResetInstallResult();

// Records one failed step: what could not be done (a path or a short description) and the
// system error code. The first failures are kept for the user, all are counted.
void RecordInstallFailure(const WCHAR* what, DWORD error);

// Marks the install as not made at all (the folder could not be created).
void RecordNothingInstalled(const WCHAR* folder, DWORD error);

InstallOutcome LastInstallOutcome();
int InstallFailureCount();
// Failure `index` (0-based): what failed, and its error code; null past the end.
const WCHAR* InstallFailureItem(int index, DWORD* error);

// A short text for the user naming what failed, one line per item (at most a few, then
// "... and N more"); empty for a complete install. Cut to fit `capacity` characters.
void DescribeInstallFailures(WCHAR* text, int capacity);
