// The statistics reports: the installer's events through a temporary copy of the embedded
// reporter, and the installed reporter's first-install or reinstall commands.
#pragma once

void ReportInstallEvent(const char* argument);
void ReportAddOnDeclined(const char* argument);
void RunInstallStatsCommands();
