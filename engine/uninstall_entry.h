// The client's entry in Add/Remove Programs, with the product key and the Run value.
#pragma once

// Writes the Add/Remove Programs values, the product key's "path" and, when autoRun is set, the
// Run value, from InstallSession::installPath in its final form.
void WriteUninstallEntry();

// The longest install path (in bytes) for which every text WriteUninstallEntry builds fits its
// 260-byte buffer; longer paths are refused before an install starts.
int MaxInstallPathLength();
