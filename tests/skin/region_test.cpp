// Cut corners: points in them are outside the box, show the window below and send its clicks
// there; points inside belong to the box.
#include "box_background.h"
#include "control_pictures.h"
#include "skin_window_fixture.h"
#include "window_region.h"
#include "winhost/user_test.h"

namespace {

namespace test = winhost::user::test;

class CBoxWindow : public fw::CWindowImpl<CBoxWindow, fw::CWindow, CTestPageTraits> {
public:
    BEGIN_MSG_MAP(CBoxWindow)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    END_MSG_MAP()

    CBoxBackground background;
    int presses = 0;
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) { return background.Erase(reinterpret_cast<HDC>(wParam)); }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
        ++presses;
        return 0;
    }
};

using RegionTest = SkinWindowTest;

TEST_F(RegionTest, CutCornersBelongToTheWindowBelow) {
    struct Case {
        const char* name;
        int width, height;
        void (*apply)(HWND);
        int picture;
        std::vector<POINT> outside, inside;
    } cases[] = {
        {"box", 300, 150, ApplyBoxRegion, 215, {{0, 0}, {299, 0}, {0, 149}, {299, 149}, {1, 149}}, {{150, 75}, {2, 2}, {296, 146}}},
        {"finish", 306, 93, ApplyFinishRegion, 225, {{0, 0}, {305, 0}, {0, 92}, {305, 92}}, {{153, 46}, {2, 2}, {303, 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestPageBase below;
        ASSERT_NE(below.CreatePage(100, 100), nullptr);
        CBoxWindow box;
        const int bx = 200, by = 200;  // page point (100,100)
        RECT rect{bx, by, bx + c.width, by + c.height};
        ASSERT_NE(box.Create(nullptr, rect, TEXT("box"), 0), nullptr);
        c.apply(box);
        box.background.Build(box, c.picture);
        box.Invalidate();
        RunMessages();
        // Pixels first: a click through a corner activates the window below and raises it.
        for (POINT p : c.outside) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_EQ(ScreenRgb(bx + p.x, by + p.y), PagePixel(100 + p.x, 100 + p.y));
            EXPECT_EQ(::WindowFromPoint(POINT{bx + p.x, by + p.y}), below.m_hWnd);
        }
        for (POINT p : c.inside) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_EQ(ScreenRgb(bx + p.x, by + p.y), kBoxColour);
            EXPECT_EQ(::WindowFromPoint(POINT{bx + p.x, by + p.y}), box.m_hWnd);
            int before = box.presses;
            test::Click(bx + p.x, by + p.y);
            RunMessages();
            EXPECT_EQ(box.presses, before + 1);
        }
        for (POINT p : c.outside) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            int before = below.presses;
            test::Click(bx + p.x, by + p.y);
            RunMessages();
            EXPECT_EQ(below.presses, before + 1);
        }
        EXPECT_EQ(box.presses, static_cast<int>(c.inside.size()));
        box.DestroyWindow();
        below.DestroyWindow();
    }
}

TEST_F(RegionTest, BoxBackgroundCarriesTheQuestionText) {
    CBoxWindow plain, quit;
    RECT rect{200, 200, 500, 350};
    ASSERT_NE(plain.Create(nullptr, rect, TEXT("plain"), 0), nullptr);
    ASSERT_NE(quit.Create(nullptr, rect, TEXT("quit"), 0), nullptr);
    plain.background.Build(plain, 215);
    quit.background.Build(quit, 215, TEXT("您确定取消安装Velkan吗？"));
    EXPECT_EQ(plain.background.m_nBkWidth, 300);
    EXPECT_EQ(plain.background.m_nBkHeight, 150);
    // Text lies right of x 70 from y 40; elsewhere both faces are the picture.
    int differing = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x) {
            bool differs = ::GetPixel(plain.background.m_hBkDC, x, y) != ::GetPixel(quit.background.m_hBkDC, x, y);
            if (differs) {
                ++differing;
                EXPECT_GE(x, 70);
                EXPECT_GE(y, 40);
            }
        }
    EXPECT_GT(differing, 50);
    EXPECT_EQ(::GetPixel(plain.background.m_hBkDC, 10, 10), RGB(0x1E, 0x3C, 0x5A));
}

}  // namespace
