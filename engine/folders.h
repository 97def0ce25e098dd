// Folder operations the engine and the pages share.
#pragma once

#include "win32.h"

// Creates every folder above the last component of `path` (so a path ending in a separator has
// all its folders created). The "/" separators are worked first, logging a failure, then the
// "\" ones. Returns false at the first folder that neither exists nor can be created.
bool CreateFolderChain(const WCHAR* path);

// Deletes a folder with everything in it, as far as it can; read-only or busy files stay, and
// so do the folders above them. Leaves the process in drive C's current folder. A link (junction or
// symbolic link), the folder itself or anything in it, is removed as a link and never followed.
void DeleteFolderTree(const WCHAR* folder);

// Whether a path is a link (FILE_ATTRIBUTE_REPARSE_POINT).
bool IsLink(const WCHAR* path);
// Removes the link at `path` itself (a folder link or a file link); false when there is none or
// it could not be removed.
bool RemoveLink(const WCHAR* path);
