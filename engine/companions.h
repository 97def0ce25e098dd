// Programs the installer starts and the library function it calls: the statistics reporter, the
// icon-animation program, the sub-sales encoder and add-on programs. Nothing started here is
// waited for beyond a short, fixed time, and no exit code is read.
#pragma once

#include "win32.h"

// Starts a command line (new console, normal window, the installer's current folder) and waits
// for it at most `waitMs` (3000 ms unless said).
void RunCommandLine(LPWSTR commandLine, DWORD waitMs = 3000);
// The same for a code page 936 command of at most 1199 bytes, waiting at most 1000 ms.
void RunCommandLineAnsi(const char* commandLine);

// Reports an event through a temporary copy of the embedded statistics reporter.
void ReportInstallEvent(const char* argument);
void ReportAddOnDeclined(const char* argument);
// Runs the installed reporter's first-install or reinstall commands.
void RunInstallStatsCommands();
// Stores the sub-sales identifier of the installer's file name (setup+ID.exe), encoded by the
// installed js.dll, in <folder>\config\subSalesID.txt. False when there is none or it failed.
bool WriteSubSalesId(const WCHAR* installFolder);
void RunAddOnOffers();
void StartIconAnimation();
