// Registration of the install for its removal: the uninstall record file and the Add/Remove
// Programs entry with the product key and the Run value.
#pragma once

#include "win32.h"

constexpr int kRecordNameField = 64;
constexpr int kRecordTextField = 128;

// Writes <folder>\uninstall.dat: the link file name (64 bytes), the display name (128 bytes)
// and the first 128 bytes of each uninstall command, NUL-padded. Starts the install log anew.
void WriteUninstallRecord(const WCHAR* installFolder);

// Writes the Add/Remove Programs values, the product key's "path" and, when autoRun is set, the
// Run value, from InstallSession::installPath in its final form.
void WriteUninstallEntry();

// The longest install path (in bytes) for which every text WriteUninstallEntry builds fits its
// 260-byte buffer; longer paths are refused before an install starts.
int MaxInstallPathLength();
