// The fades the welcome and custom-install pages run on their timers, with the end each timer
// stands for: the fade-in stops when the page is fully shown, kTimerFadeOut and
// kTimerFadeOutHide hide the page, kTimerFadeOutExit ends the installer.
#pragma once

#include "win32.h"

// One tick of the page fade `timer`; false when `timer` is none of them (nothing done).
bool TickPageFade(HWND page, int& nFadeStep, UINT_PTR timer);
