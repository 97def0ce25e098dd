// Fades of layered windows: a timer per fade and one step counter per window (m_nFadeStep in the
// page). A tick sets the alpha from the counter and increments it; a fade is 18 ticks, n = 0..17,
// and has ended when the counter passes 17. A layered window shows nothing until its first tick.
#pragma once

#include "win32.h"

enum SkinTimerId : UINT_PTR {
    kTimerProgress = 2010,       // the progress page's bar animation
    kTimerFadeOutEnd = 2011,     // fade out, then end the modal dialog with 2011
    kTimerFadeIn = 2012,         // fade in
    kTimerFadeOut = 2013,        // fade out, then hide (or the page's own next step)
    kTimerFadeOutExit = 2014,    // fade out, then end the process
    kTimerFadeOutHide = 100000,  // fade out, then hide (the welcome page's second hiding fade)
};

constexpr UINT kFadePeriod = 1;  // asked for; the system raises it to its minimum, 10 ms
constexpr UINT kProgressPeriod = 30;
constexpr UINT kFinishFadeInPeriod = 20;
constexpr UINT kFinishFadeOutPeriod = 66;
constexpr int kFadeLastStep = 17;

// Adds WS_EX_LAYERED when the window lacks it.
void MakeWindowLayered(HWND window);

// Resets the counter and starts the fade's timer.
void StartFade(HWND window, int& nFadeStep, UINT_PTR timerId, UINT period);

// One tick: alpha (first + step * n) in 8 bits, then n + 1. True when the fade has ended; the
// caller then runs its end action (stopping the timer is one).
bool FadeTick(HWND window, int& nFadeStep, int firstAlpha, int alphaStep);

// The pages' fades: in 0, 15, ..., 255; out 255, 240, ..., 0.
inline bool FadeInTick(HWND window, int& nFadeStep) { return FadeTick(window, nFadeStep, 0, 15); }
inline bool FadeOutTick(HWND window, int& nFadeStep) { return FadeTick(window, nFadeStep, 255, -15); }
// The finish notice's: in 0, 9, ..., 153; out 153, 144, ..., 0.
inline bool FinishFadeInTick(HWND window, int& nFadeStep) { return FadeTick(window, nFadeStep, 0, 9); }
inline bool FinishFadeOutTick(HWND window, int& nFadeStep) { return FadeTick(window, nFadeStep, 153, -9); }
