#include "companions.h"

// Starting the companion programs needs the layer's processes and shell; until they are there
// these steps do nothing.
void ReportInstallEvent(const char*) {}

void RunInstallStatsCommands() {}

bool WriteSubSalesId(const WCHAR*) { return false; }

void RunAddOnOffers() {}

void StartIconAnimation() {}
