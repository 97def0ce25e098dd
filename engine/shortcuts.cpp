#include "shortcuts.h"

// Links need the shell; they are made once it is there.
void CreateStartMenuShortcuts() {}

void CreateDesktopAndTaskbarShortcuts() {}
