#include "page_position.h"

POINT KeepOnWorkArea(POINT at, SIZE size) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    POINT centre{at.x + size.cx / 2, at.y + size.cy / 2};
    HMONITOR monitor = ::MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST);
    if (!monitor || !::GetMonitorInfoW(monitor, &info)) return at;
    const RECT& work = info.rcWork;
    if (at.x + size.cx > work.right) at.x = work.right - size.cx;
    if (at.x < work.left) at.x = work.left;
    if (at.y + size.cy > work.bottom) at.y = work.bottom - size.cy;
    if (at.y < work.top) at.y = work.top;
    return at;
}
