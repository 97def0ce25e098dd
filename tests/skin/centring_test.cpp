// The centring rule: over the owner (or a given window) while it is shown, else over the work
// area; kept inside the work area; children within their parent's client area.
#include "skin_window_fixture.h"
#include "window_centring.h"

namespace {

class CPlainWindow : public fw::CWindowImpl<CPlainWindow, fw::CWindow, fw::CWinTraits<WS_POPUP, 0>> {
public:
    BEGIN_MSG_MAP(CPlainWindow)
    END_MSG_MAP()
};

RECT WorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

POINT TopLeft(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return {r.left, r.top};
}

using CentringTest = SkinWindowTest;

TEST_F(CentringTest, PopupCases) {
    const RECT a = WorkArea();
    const int midX = (a.left + a.right) / 2, midY = (a.top + a.bottom) / 2;
    enum class Owner { Shown, Hidden, Minimised, None };
    struct Case {
        const char* name;
        Owner owner;
        RECT ownerRect;
        int width, height;
        bool giveOther;  // centre over a second window instead of the owner
        POINT expected;
    } cases[] = {
        {"over its owner", Owner::Shown, {100, 100, 650, 500}, 300, 150, false, {225, 225}},
        {"owner hidden", Owner::Hidden, {100, 100, 650, 500}, 300, 150, false, {midX - 150, midY - 75}},
        {"owner minimised", Owner::Minimised, {100, 100, 650, 500}, 300, 150, false, {midX - 150, midY - 75}},
        {"no owner", Owner::None, {}, 550, 400, false, {midX - 275, midY - 200}},
        {"given window wins", Owner::Shown, {100, 100, 650, 500}, 300, 150, true, {1000 - 150, 300 - 75}},
        {"kept inside on the right", Owner::Shown, {a.right - 100, 200, a.right + 450, 600}, 300, 150, false,
         {a.right - 300, 325}},
        {"kept inside at the top", Owner::Shown, {400, a.top - 300, 950, a.top + 100}, 300, 150, false,
         {525, a.top}},
        {"wider than the work area", Owner::None, {}, (a.right - a.left) + 100, 150, false, {a.left, midY - 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlainWindow owner, other, window;
        HWND ownerHandle = nullptr;
        if (c.owner != Owner::None) {
            ASSERT_NE(owner.Create(nullptr, c.ownerRect, TEXT("owner"), WS_POPUP | WS_VISIBLE), nullptr);
            if (c.owner == Owner::Hidden) owner.ShowWindow(SW_HIDE);
            if (c.owner == Owner::Minimised) owner.ShowWindow(SW_MINIMIZE);
            ownerHandle = owner;
        }
        RECT otherRect{850, 200, 1150, 400};
        ASSERT_NE(other.Create(nullptr, otherRect, TEXT("other"), WS_POPUP | WS_VISIBLE), nullptr);
        RECT start{0, 0, c.width, c.height};
        ASSERT_NE(window.Create(ownerHandle, start, TEXT("centred"), WS_POPUP), nullptr);
        CenterSkinWindow(window, c.giveOther ? static_cast<HWND>(other) : nullptr);
        POINT at = TopLeft(window);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
        RECT r{};
        window.GetWindowRect(&r);
        EXPECT_EQ(r.right - r.left, c.width);  // never resized
        window.DestroyWindow();
        other.DestroyWindow();
        if (owner.m_hWnd) owner.DestroyWindow();
    }
}

TEST_F(CentringTest, AChildIsCentredWithinItsParentsClientArea) {
    CPlainWindow parent, child, sibling;
    RECT page{300, 200, 850, 600};
    ASSERT_NE(parent.Create(nullptr, page, TEXT("page"), WS_POPUP | WS_VISIBLE), nullptr);
    RECT childRect{0, 0, 100, 50};
    ASSERT_NE(child.Create(parent, childRect, TEXT("child"), WS_CHILD | WS_VISIBLE), nullptr);
    CenterSkinWindow(child);
    RECT r{};
    child.GetWindowRect(&r);
    POINT inParent{r.left, r.top};
    parent.ScreenToClient(&inParent);
    EXPECT_EQ(inParent.x, 225);
    EXPECT_EQ(inParent.y, 175);
    // Over a sibling near the right edge: kept inside the parent.
    RECT siblingRect{500, 0, 550, 40};
    ASSERT_NE(sibling.Create(parent, siblingRect, TEXT("sibling"), WS_CHILD | WS_VISIBLE), nullptr);
    CenterSkinWindow(child, sibling);
    child.GetWindowRect(&r);
    inParent = {r.left, r.top};
    parent.ScreenToClient(&inParent);
    EXPECT_EQ(inParent.x, 450);
    EXPECT_EQ(inParent.y, 0);
}

}  // namespace
