// The web browser control's host window class and the two calls that set it up and reach the
// control: the layer's own on Linux (through win32.h), ATL's (atl.dll, part of Windows) on Windows.
#pragma once

#include "win32.h"

#ifdef _WIN32
#undef AX_HOST_CLASS_NAME
#define AX_HOST_CLASS_NAME TEXT("AtlAxWin")
// ATL forwards a message to the hosted control with this one (lParam: the MSG).
#ifndef WM_FORWARDMSG
#define WM_FORWARDMSG 0x037F
#endif
BOOL AtlAxWinInit();
HRESULT AtlAxGetControl(HWND host, IUnknown** control);
#endif
