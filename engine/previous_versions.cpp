#include "previous_versions.h"

// The clean-up of earlier versions comes with the shortcut and companion work; until then an
// install simply writes over what is there.
void RemovePreviousUninstallEntries(const WCHAR*) {}

void RemoveOldFiles() {}

void RemovePreviousDesktopShortcuts() {}
