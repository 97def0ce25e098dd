// Programs the installer starts and the library function it calls: the statistics reporter, the
// icon-animation program, the sub-sales encoder and add-on programs.
#pragma once

#include "win32.h"

void ReportInstallEvent(const char* argument);
void RunInstallStatsCommands();
bool WriteSubSalesId(const WCHAR* installFolder);
void RunAddOnOffers();
void StartIconAnimation();
