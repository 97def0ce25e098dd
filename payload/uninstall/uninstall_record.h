// The record an install leaves for its removal, read from the uninstaller's own folder: this
// installer's uninstall.dat (link name, display name, the commands to run) or an older Inno Setup
// log (its application identifier).
#pragma once

#include <string>
#include <vector>
#include "win32.h"
#include "wide_string.h"

struct UninstallRecord {
    bool inno = false;
    WideString linkName;      // the desktop and Quick Launch link's file name, "<name>.lnk"
    WideString displayName;   // the Add/Remove Programs key and the start-menu group
    std::vector<std::string> commands;  // code page 936, relative to the install folder
};

enum class RecordStatus { Read, Missing, Unreadable, NotPlain };

// Reads the record of the install in `folder`. Names that could reach outside what a record may
// name (separators, "..", a link name that is not ".lnk") are refused as NotPlain.
RecordStatus ReadUninstallRecord(const WCHAR* folder, UninstallRecord& record);

// A name that stays where it is put: not empty, no separator, colon, "." or "..".
bool IsPlainName(const WideString& name);
