#include "window_fade.h"

void MakeWindowLayered(HWND window) {
    LONG exStyle = ::GetWindowLongW(window, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED)) ::SetWindowLongW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
}

void StartFade(HWND window, int& nFadeStep, UINT_PTR timerId, UINT period) {
    nFadeStep = 0;
    ::SetTimer(window, timerId, period, nullptr);
}

bool FadeTick(HWND window, int& nFadeStep, int firstAlpha, int alphaStep) {
    BYTE alpha = static_cast<BYTE>(firstAlpha + alphaStep * nFadeStep);
    ::SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
    ++nFadeStep;
    return nFadeStep > kFadeLastStep;
}
