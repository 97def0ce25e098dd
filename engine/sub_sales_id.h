// The sub-sales identifier a channel puts into the installer's file name (setup+ID.exe).
#pragma once

#include "win32.h"

// Stores the identifier, encoded by the installed js.dll, in <folder>\config\subSalesID.txt.
// False when there is none or it failed.
bool WriteSubSalesId(const WCHAR* installFolder);
