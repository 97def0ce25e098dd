// Dragging: a press that reaches the page (through an image control, which does not take the
// mouse) moves the page with the pointer; a press on a skinned button does not.
#include "alpha_image.h"
#include "png_button.h"
#include "skin_window_fixture.h"
#include "winhost/user_test.h"

namespace {

namespace test = winhost::user::test;

// The rest of the gesture is given once the system has started moving the page: its move loop
// then takes the pointer's path from the queue.
class CDragPage : public CTestPageBase, public CBackgroundDrag<CDragPage> {
public:
    BEGIN_MSG_MAP(CDragPage)
        CHAIN_MSG_MAP(CBackgroundDrag<CDragPage>)
        MESSAGE_HANDLER(WM_ENTERSIZEMOVE, OnEnterSizeMove)
        CHAIN_MSG_MAP(CTestPageBase)
    END_MSG_MAP()

    POINT moveTo{};
    bool moving = false;

    LRESULT OnEnterSizeMove(UINT, WPARAM, LPARAM, BOOL&) {
        moving = true;
        test::MouseMove(moveTo.x, moveTo.y);
        test::MouseUp();
        return 0;
    }
};

using DragTest = SkinWindowTest;

TEST_F(DragTest, PressesThroughImagesDragThePageButtonsDoNot) {
    struct Case {
        const char* name;
        POINT press;  // in the page
        bool moves;
    } cases[] = {
        {"image control", {40, 30}, true},
        {"page background", {300, 300}, true},
        {"picture button", {215, 160}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDragPage page;
        ASSERT_NE(page.CreatePage(100, 100), nullptr);
        CAlphaImage image;
        RECT imageRect{20, 20, 60, 40};
        ASSERT_NE(image.Create(page, imageRect, TEXT("LOGO"), WS_CHILD | WS_VISIBLE, 0, 1000, 227), nullptr);
        CPngButton button;
        RECT buttonRect{200, 150, 230, 170};
        ASSERT_NE(button.Create(page, buttonRect, TEXT("PngButton"), WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 2000, 205),
                  nullptr);
        RunMessages();
        POINT start{100 + c.press.x, 100 + c.press.y};
        page.moveTo = POINT{start.x + 30, start.y + 20};
        test::MouseMove(start.x, start.y);
        RunMessages();
        test::MouseDown();
        RunMessages();
        EXPECT_EQ(page.moving, c.moves);
        if (!page.moving) {
            test::MouseMove(page.moveTo.x, page.moveTo.y);
            test::MouseUp();
            RunMessages();
        }
        RECT r{};
        page.GetWindowRect(&r);
        POINT expected = c.moves ? POINT{130, 120} : POINT{100, 100};
        EXPECT_EQ(r.left, expected.x);
        EXPECT_EQ(r.top, expected.y);
        EXPECT_EQ(r.right - r.left, 550);
        page.DestroyWindow();
    }
}

}  // namespace
