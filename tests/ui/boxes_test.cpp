// The message box and the quit box: answered by their buttons only, each way; the quit box's
// cancel report and the end of the process when the user confirms; the second-instance notice.
#include "common_dlg.h"
#include "notices.h"
#include "quit_dlg.h"
#include "ui_fixture.h"
#include "winhost/user_test.h"

namespace test = winhost::user::test;

namespace {

class BoxTest : public UiTest {};

struct BoxCase {
    const char* name;
    int mode;
    POINT click;  // client point of the button clicked
    int answer;
};

TEST_F(BoxTest, EachButtonGivesItsAnswer) {
    const BoxCase cases[] = {
        {"question continue", 4, {106, 113}, 6},
        {"question quit", 4, {196, 113}, 7},
        {"notice", 0, {150, 113}, 6},
        {"any other mode is a notice", 7, {150, 113}, 6},
    };
    for (const BoxCase& c : cases) {
        UiThread ui([&] { return ShowCommonBox(TEXT("文件夹已经存在\n是否覆盖原有内容"), c.mode, nullptr); });
        HWND box = WaitForWindow(ui.Id(), 300, 150);
        ASSERT_NE(box, nullptr) << c.name;
        ClickIn(box, c.click.x, c.click.y);
        ASSERT_TRUE(ui.FinishedWithin(5000)) << c.name;
        EXPECT_EQ(ui.Result(), c.answer) << c.name;
    }
}

TEST_F(BoxTest, ANoticeHasOneCentredButtonAndTheQuestionTwo) {
    for (int mode : {0, 4}) {
        UiThread ui([&] { return ShowCommonBox(TEXT("text"), mode, nullptr); });
        HWND box = WaitForWindow(ui.Id(), 300, 150);
        ASSERT_NE(box, nullptr);
        HWND first = ::GetDlgItem(box, 1), second = ::GetDlgItem(box, 2);
        ASSERT_NE(first, nullptr);
        RECT rect{};
        ::GetWindowRect(first, &rect);
        ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
        if (mode == 0) {
            EXPECT_EQ(rect.left, 114);
            EXPECT_EQ(rect.right, 186);
            EXPECT_EQ(second, nullptr);
        } else {
            EXPECT_EQ(rect.left, 70);
            EXPECT_NE(second, nullptr);
        }
        ClickIn(box, (rect.left + rect.right) / 2, 113);
        ASSERT_TRUE(ui.FinishedWithin(5000));
        EXPECT_EQ(ui.Result(), 6);
    }
}

// Escape, Enter, a close request (Alt+F4 asks the same) and a press on the background leave the
// box up; its button still answers afterwards.
TEST_F(BoxTest, KeysCloseRequestsAndTheBackgroundDoNotCloseEitherBox) {
    for (bool quitBox : {false, true}) {
        UiThread ui([&] {
            if (quitBox) {
                CQuitDlg box;
                return static_cast<int>(box.DoModal(nullptr));
            }
            return ShowCommonBox(TEXT("安装程序检测到Velkan正在运行\n是否关闭程序继续安装？"), 4, nullptr);
        });
        HWND box = WaitForWindow(ui.Id(), 300, 150);
        ASSERT_NE(box, nullptr);
        ::SetForegroundWindow(box);
        test::Key(VK_ESCAPE);
        test::Key(VK_RETURN);
        test::Key(VK_SPACE);
        ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        ::PostMessageW(box, WM_CLOSE, 0, 0);
        ClickIn(box, 150, 20);
        EXPECT_FALSE(ui.FinishedWithin(300)) << (quitBox ? "quit box" : "message box");
        EXPECT_TRUE(::IsWindowVisible(box));
        EXPECT_EQ(ReporterLog(), "<missing>");
        int continueY = quitBox ? 93 : 113;
        ClickIn(box, 106, continueY);
        ASSERT_TRUE(ui.FinishedWithin(5000));
        EXPECT_EQ(ui.Result(), quitBox ? 1 : 6);
    }
}

TEST_F(BoxTest, ConfirmingTheQuitBoxReportsTheCancelAndEndsTheProcessWithZero) {
    UiThread ui([] { return ConfirmCancelInstall(nullptr); });
    HWND box = WaitForWindow(ui.Id(), 300, 150);
    ASSERT_NE(box, nullptr);
    KeepShot(box, "quit_box");
    ClickIn(box, 196, 93);
    ASSERT_TRUE(ui.FinishedWithin(10000));
    EXPECT_EQ(ui.Result(), 2);
    EXPECT_EQ(EndCodes(), std::vector<UINT>{0});
    std::string log = ReporterLog();
    EXPECT_NE(log.find("tui_std/1.0.0.1/3 cancelinstall"), std::string::npos) << log;
}

TEST_F(BoxTest, RefusingTheQuitBoxSendsNothingAndGoesOn) {
    UiThread ui([] { return ConfirmCancelInstall(nullptr); });
    HWND box = WaitForWindow(ui.Id(), 300, 150);
    ASSERT_NE(box, nullptr);
    ClickIn(box, 106, 93);
    ASSERT_TRUE(ui.FinishedWithin(5000));
    EXPECT_EQ(ui.Result(), 1);
    EXPECT_TRUE(EndCodes().empty());
    EXPECT_EQ(ReporterLog(), "<missing>");
}

// A press on the background drags the box; a press on a button does not.
TEST_F(BoxTest, TheBoxIsDraggedByItsBackground) {
    UiThread ui([] { return ShowCommonBox(TEXT("text"), 4, nullptr); });
    HWND box = WaitForWindow(ui.Id(), 300, 150);
    ASSERT_NE(box, nullptr);
    RECT before{};
    ::GetWindowRect(box, &before);
    test::MouseMove(before.left + 150, before.top + 15);
    test::MouseDown();
    ::Sleep(50);
    test::MouseMove(before.left + 190, before.top + 45);
    test::MouseUp();
    RECT after{};
    for (int i = 0; i < 100; ++i) {
        ::Sleep(10);
        ::GetWindowRect(box, &after);
        if (after.left != before.left) break;
    }
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);
    ClickIn(box, 106, 113);
    ASSERT_TRUE(ui.FinishedWithin(5000));
    EXPECT_EQ(ui.Result(), 6);
}

// With no window of the thread active, the notice is centred on the work area.
TEST_F(BoxTest, TheSecondInstanceNoticeTellsAndIsCentredOnTheScreen) {
    UiThread ui([] {
        ShowAlreadyRunningNotice();
        return 0;
    });
    HWND box = WaitForWindow(ui.Id(), 300, 150);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(box, 1001)), u"Velkan安装程序已经在运行\n只能运行一个");
    RECT rect{}, work{};
    ::GetWindowRect(box, &rect);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(rect.left, (work.left + work.right) / 2 - 150);
    EXPECT_EQ(rect.top, (work.top + work.bottom) / 2 - 75);
    KeepShot(box, "already_running_notice");
    ClickIn(box, 150, 113);
    EXPECT_TRUE(ui.FinishedWithin(5000));
}

TEST_F(BoxTest, TheQuestionBoxShowsItsTextInGreenOnTheSkin) {
    UiThread ui([] { return ShowCommonBox(TEXT("文件夹已经存在\n是否覆盖原有内容"), 4, nullptr); });
    HWND box = WaitForWindow(ui.Id(), 300, 150);
    ASSERT_NE(box, nullptr);
    ::Sleep(100);
    test::Compose();
    RECT rect{};
    ::GetWindowRect(box, &rect);
    // Some pixel of the text area carries the text colour's green.
    int green = 0;
    for (int y = 25; y < 90; ++y)
        for (int x = 30; x < 270; ++x) {
            DWORD p = test::ScreenPixel(rect.left + x, rect.top + y);
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (g > 100 && g > r + 60 && g > b + 60) ++green;
        }
    EXPECT_GT(green, 20);
    KeepShot(box, "question_box");
    ClickIn(box, 196, 113);
    ASSERT_TRUE(ui.FinishedWithin(5000));
    EXPECT_EQ(ui.Result(), 7);
}

}  // namespace
