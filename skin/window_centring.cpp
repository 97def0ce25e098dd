#include "window_centring.h"

void CenterSkinWindow(HWND window, HWND centreOver) {
    bool child = (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0;
    HWND over = centreOver;
    if (!over) over = child ? ::GetParent(window) : ::GetWindow(window, GW_OWNER);

    RECT area{};    // where the window must stay
    RECT centre{};  // what it is centred on
    if (!child) {
        if (over && (!::IsWindowVisible(over) || ::IsIconic(over))) over = nullptr;
        HMONITOR monitor = ::MonitorFromWindow(over ? over : window, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (!monitor || !::GetMonitorInfoW(monitor, &info)) return;
        area = info.rcWork;
        if (over)
            ::GetWindowRect(over, &centre);
        else
            centre = area;
    } else {
        HWND parent = ::GetParent(window);
        ::GetClientRect(parent, &area);
        if (over) {
            ::GetClientRect(over, &centre);
            ::MapWindowPoints(over, parent, reinterpret_cast<LPPOINT>(&centre), 2);
        } else {
            centre = area;
        }
    }

    RECT self{};
    ::GetWindowRect(window, &self);
    int w = self.right - self.left;
    int h = self.bottom - self.top;
    int x = (centre.left + centre.right) / 2 - w / 2;
    int y = (centre.top + centre.bottom) / 2 - h / 2;
    if (x + w > area.right) x = area.right - w;
    if (x < area.left) x = area.left;
    if (y + h > area.bottom) y = area.bottom - h;
    if (y < area.top) y = area.top;
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
