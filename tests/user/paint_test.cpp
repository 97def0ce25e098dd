// Which windows get painted when a window is shown or invalidated.
#include <map>
#include "user_fixture.h"

namespace {

std::map<HWND, int> paints;

LRESULT CountPaints(HWND hwnd, UINT m, WPARAM, LPARAM, bool& handled) {
    if (m != WM_PAINT) return 0;
    ++paints[hwnd];
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    handled = true;
    return 0;
}

}  // namespace

TEST_F(WindowTest, ShowingAParentThatClipsItsChildrenPaintsTheChildrenToo) {
    paints.clear();
    override_ = CountPaints;
    HWND page = MakeWindow(WS_POPUP | WS_CLIPCHILDREN, 0, RECT{10, 10, 210, 160});
    HWND button = MakeWindow(WS_CHILD | WS_VISIBLE, 0, RECT{20, 20, 80, 50}, page, 1);
    ut::Pump();
    EXPECT_EQ(paints[button], 0);  // nothing of a hidden page is painted
    ShowWindow(page, SW_SHOW);
    ut::Pump();
    EXPECT_EQ(paints[page], 1);
    EXPECT_EQ(paints[button], 1);
    // Invalidating the clipping parent alone leaves its children as they are.
    InvalidateRect(page, nullptr, TRUE);
    ut::Pump();
    EXPECT_EQ(paints[page], 2);
    EXPECT_EQ(paints[button], 1);
    DestroyWindow(page);
}
