// The installer's icon (resource 128) on a window's title: big and small.
#pragma once

#include "win32.h"

void SetInstallerIcons(HWND window);
