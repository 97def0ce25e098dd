// The one header the installer and its programs include for the Win32 API. On Windows it brings
// the system's headers; elsewhere the host layer's declarations of the same names.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <share.h>
#include <stdio.h>
#include <stdlib.h>
#include <winhttp.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#else
#include "winhost/wintypes.h"
#include "winhost/winerror.h"
#include "winhost/kernel.h"
#include "winhost/tlhelp32.h"
#include "winhost/registry.h"
#include "winhost/crt.h"
#if __has_include("winhost/shell.h")
#include "winhost/shell.h"
#endif
#if __has_include("winhost/gdi.h")
#include "winhost/gdi.h"
#endif
#if __has_include("winhost/winhttp.h")
#include "winhost/winhttp.h"
#endif
#if __has_include("winhost/user.h")
#include "winhost/user.h"
#endif
#if __has_include("winhost/webbrowser.h")
#include "winhost/webbrowser.h"
#endif
#endif
