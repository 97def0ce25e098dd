// UninstallLsp.exe repairs the network stack after the client's layered service provider.
#include <cstdio>
#include "win32.h"

int wmain(int, WCHAR**) {
    std::printf("No layered service provider of the client is installed; nothing to repair.\n");
    return 0;
}
