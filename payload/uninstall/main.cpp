// Uninstall.exe, the client's uninstaller. It reads uninstall.dat beside it; removing the client
// comes with the uninstaller's own work later.
#include "win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return 0; }
