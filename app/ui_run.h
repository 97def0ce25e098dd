#pragma once

#include "win32.h"

// Runs the wizard on the main thread; returns the message loop's exit code.
int RunInteractive(HINSTANCE instance, LPWSTR commandLine, int showCommand);
