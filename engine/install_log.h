// The install log: a narrow (code page 936) text file that every writer opens, writes and closes
// again, shared with other openers, line ends stored as CR LF.
#pragma once

#include <cstdio>
#include "win32.h"

#define INSTALL_LOG_PATH "C:\\Windows\\install.log"
#define INSTALL_LOG_PATH_RECORD "C:\\windows\\install.log"

// Opens the log with a stdio mode ("a" to append, "w" to start it anew); null when it cannot be
// opened, in which case the caller's lines are lost and nothing else changes.
FILE* OpenInstallLog(const char* path, const char* mode);

// Converts UTF-16 text to code page 936 for the log.
void WriteLogText(FILE* log, const WCHAR* text);

// Appends "<folder>   <code>" for a folder that could not be created.
void LogFolderFailure(const WCHAR* folder, int code);

// Appends a "not installed: <path>   <code>" line for each of the first `count` failures the
// install recorded (those from before the log was started anew).
void LogInstallFailures(int count);
