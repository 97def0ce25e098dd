// What every skinned control shares: a window of the framework registered as a superclass of the
// system static control (so what a control leaves unhandled gets the static's behaviour, and
// SS_NOTIFY decides whether it sees the mouse at all), the default child style, and the way a
// control reports a click to its page.
#pragma once

#include "framework.h"

using CSkinControlTraits = fw::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;

template <class T>
using CSkinControlImpl = fw::CWindowImpl<T, fw::CStaticT<fw::CWindow>, CSkinControlTraits>;

// The click notification: WM_LBUTTONUP with wParam 0 and the control's id as lParam, posted to
// the control's parent, which tells its controls apart by that id.
void PostClickNotification(HWND control, int ctrlId);

// The system hand cursor, shown while the mouse is over a clickable control.
void ShowHandCursor();

// Copies a face to the control's own window DC: what a control's paint routine does, within
// BeginPaint/EndPaint on `paint`. Keyed on white, or opaque.
void PaintControlFace(HWND control, PAINTSTRUCT& paint, HDC faceDC, int width, int height, bool keyed);
