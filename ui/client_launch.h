// How the finish box starts the installed client. Starting a program from the install folder is
// the entry point's job (it owns the session's path handling), so the entry point hands the
// windows its starter before the first window opens; without one nothing is started.
#pragma once

#include "win32.h"

using ClientLauncher = void (*)(const WCHAR* fileName);
void SetClientLauncher(ClientLauncher launcher);

// Starts "velkan.exe" from the install folder when the build asks for it after an install.
void LaunchClientAfterInstall();
