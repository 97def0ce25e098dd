// Centring a skinned window once it has its size. A popup is centred over `centreOver` (default:
// its owner) while that window is visible and not minimised, otherwise over the work area of the
// nearest monitor, and kept inside that work area (left and top edges win when it is too big).
// A child is centred over `centreOver` (default: its parent) within its parent's client area.
// Moves without resizing, reordering or activating; does nothing when no monitor is found.
#pragma once

#include "win32.h"

void CenterSkinWindow(HWND window, HWND centreOver = nullptr);
