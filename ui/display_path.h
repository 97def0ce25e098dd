// The install folder as the welcome page shows it: a path wider than the line's 300 pixels has
// its directory levels in front of the last folder replaced, one at a time, by "\...\".
#pragma once

#include <functional>
#include "win32.h"

constexpr int kDisplayPathCapacity = 260;
constexpr int kDisplayPathMaxWidth = 300;

// One shortening step on a buffer of kDisplayPathCapacity units: C:\A\B\c becomes C:\A\...\c,
// then C:\...\c. False (the text unchanged) when no level is left to take out, or when
// `capacity` is not kDisplayPathCapacity.
bool ShortenDisplayPathStep(WCHAR* path, int capacity);

// Shortens `path` until `measure` finds it at most kDisplayPathMaxWidth pixels wide or no step is
// left; returns the last measured extent.
SIZE FitDisplayPath(WCHAR* path, int capacity, const std::function<SIZE(const WCHAR*)>& measure);

// The same, measured in the page's font ("微软雅黑", 12 pixels) on `window`'s DC; `path` is
// first filled from the code page 936 folder.
SIZE ComputeDisplayPath(HWND window, const char* folder, WCHAR* path, int capacity);
