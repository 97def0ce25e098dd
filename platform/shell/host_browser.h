// Web addresses opened on the host's desktop: a machine shown in a window on a Linux desktop opens
// the pages a program asks for in the person's own browser, through xdg-open.
#pragma once

#include <string>

namespace winhost {

// An http:// or https:// address (the scheme in any case); nothing else goes to the host.
bool IsWebAddress(const std::u16string& file);
// A desktop shows the machine: WINHOST_DISPLAY is not "headless" and an X or Wayland display is set.
bool HostDesktopPresent();
// Starts xdg-open with the address as its one argument (never through a shell) and does not wait
// for it; false when it could not be started.
bool OpenInHostBrowser(const std::string& url);

}  // namespace winhost
