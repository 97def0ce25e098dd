#include "page_fades.h"

#include "installer_exit.h"
#include "window_fade.h"

bool TickPageFade(HWND page, int& nFadeStep, UINT_PTR timer) {
    switch (timer) {
    case kTimerFadeIn:
        if (FadeInTick(page, nFadeStep)) ::KillTimer(page, timer);
        return true;
    case kTimerFadeOut:
    case kTimerFadeOutHide:
        if (FadeOutTick(page, nFadeStep)) {
            ::KillTimer(page, timer);
            ::ShowWindow(page, SW_HIDE);
        }
        return true;
    case kTimerFadeOutExit:
        if (FadeOutTick(page, nFadeStep)) {
            ::KillTimer(page, timer);
            EndInstallerProcess(0);
        }
        return true;
    default:
        return false;
    }
}
