// Writing the payload: each table entry's resource to its file under the install folder.
#pragma once

#include "win32.h"

// Writes resource (type, id) of the program to `path` in one write straight from the mapped
// image. A missing resource leaves an empty file. Returns false when the file could not be
// created or written.
bool ExtractResourceToFile(int id, const WCHAR* type, const WCHAR* path);

// Writes every payload entry under InstallSession::installPath (its "/" form ending in "/").
void ExtractPayload();

// Whether the file of the install folder named by `relativeName` (as the payload table names it,
// e.g. "velkan.exe") is as this install wrote it: false when the payload step could not replace it
// (busy, read-only, disk full). A program that was not replaced is never run by the installer.
bool IsPayloadFileIntact(const char* relativeName);

// Whether an open file (read access) holds exactly the bytes of resource (type, id).
bool FileHoldsResource(HANDLE file, int id, const WCHAR* type);
