#pragma once

#include "win32.h"

// Starts <installPath>\<fileName> as a new process without waiting; installPath keeps the "\"
// appended to it. Failure to start is ignored.
void LaunchInstalledClient(const WCHAR* fileName);
