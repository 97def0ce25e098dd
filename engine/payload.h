// Writing the payload: each table entry's resource to its file under the install folder.
#pragma once

#include "win32.h"

// Writes resource (type, id) of the program to `path` in one write straight from the mapped
// image. A missing resource leaves an empty file. Returns false when the file could not be
// created or written.
bool ExtractResourceToFile(int id, const WCHAR* type, const WCHAR* path);

// Writes every payload entry under InstallSession::installPath (its "/" form ending in "/").
void ExtractPayload();
