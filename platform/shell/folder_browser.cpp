#include "winhost/shell.h"

// Stand-in until the layer draws a browser: behaves as a user who cancels.
PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW) {
    return nullptr;
}
