// The start-menu group and the desktop, Quick Launch and taskbar links.
#pragma once

void CreateStartMenuShortcuts();
void CreateDesktopAndTaskbarShortcuts();
