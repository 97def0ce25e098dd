// Asking the user before a running client is shut down so that its files can be replaced. Both
// return true when the user refused, and the caller must then end the installer; false when no
// client runs or it was shut down (or asked to, and did not end within the wait).
#pragma once

#include "win32.h"

// The polite way: the client's windows are asked to close. A refusal sends the cancel report.
bool CloseRunningClient();
// The hard way: the process that owns the client's marked window is terminated. A refusal sends
// no report.
bool TerminateRunningClient();
