// The installer's fixed notices, shown in its own message box.
#pragma once

#include "win32.h"

// A second interactive installer: "Velkan安装程序已经在运行\n只能运行一个", over the active window.
void ShowAlreadyRunningNotice();

// An install that did not complete: what failed, as the install's result names it, over `owner`.
void ShowInstallFailedNotice(HWND owner);
