// Folder operations the engine and the pages share.
#pragma once

#include "win32.h"

// Creates every folder above the last component of `path` (so a path ending in a separator has
// all its folders created). The "/" separators are worked first, logging a failure, then the
// "\" ones. Returns false at the first folder that neither exists nor can be created.
bool CreateFolderChain(const WCHAR* path);

// Deletes a folder with everything in it, as far as it can; read-only or busy files stay, and
// so do the folders above them. Leaves the process in drive C's current folder.
void DeleteFolderTree(const WCHAR* folder);
