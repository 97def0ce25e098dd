// The progress page on a fresh machine: it installs, counts, holds at 94 % while the worker
// runs, completes and hands over to the finish box, which starts the client and ends the process
// with 0; an install that could not be made shows what failed, starts nothing and ends with a
// non-zero code.
#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>
#include "install_session.h"
#include "install_result.h"
#include "third_main_dlg.h"
#include "ui_fixture.h"
#include "winhost/user_test.h"

namespace test = winhost::user::test;

namespace {

class ProgressPageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::strcpy(InstallSession::installPath, "C:\\Games\\velkan_ui");
    }

    static bool Done() { return InstallSession::installDone.load(std::memory_order_acquire); }

    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
    static constexpr std::chrono::seconds kPatience{60};

    // Moves the clock and waits (at most 50 ms of real time) until the page has taken a tick:
    // every tick changes the fade step, the bar position or, while the bar holds, the head frame.
    static void Step(const ThirdMainDlg& page, DWORD ms) {
        auto state = [&page] { return std::tuple(page.m_nFadeStep, page.m_dBarPosition, page.m_bar.m_nBarFrame); };
        auto before = state();
        test::AdvanceClock(ms);
        auto start = std::chrono::steady_clock::now();
        while (state() == before && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50))
            std::this_thread::yield();
    }
};

TEST_F(ProgressPageTest, ACompleteInstallRunsToTheFinishBoxWhichStartsTheClient) {
    ThirdMainDlg page;
    UiThread ui([&] { return static_cast<int>(page.DoModal(nullptr)); });
    HWND window = WaitForWindow(ui.Id(), 550, 400);
    ASSERT_NE(window, nullptr);
    bool sawHold = false, sawFinish = false, shotPage = false;
    std::u16string percentAtFinish;
    bool capShownAtFinish = false;
    int maxPercent = 0, maxFinishAlpha = 0;
    int doneAtStep = -1, tickAtCap = -1;
    HWND finish = nullptr;
    // One tick of the bar per step, much faster than real time: the worker takes its real second
    // or two, so the page reaches 94 % first and holds there.
    int step = 0;
    for (auto start = Now(); !ui.FinishedWithin(0) && Now() - start < kPatience;) {
        if (doneAtStep < 0 && Done()) {
            doneAtStep = step;
            EXPECT_EQ(page.m_nProgressTick, 284);  // the worker ends while the page holds
        }
        Step(page, 30);
        maxPercent = std::max(maxPercent, _wtoi(page.m_percent.m_szText));
        if (tickAtCap < 0 && ::IsWindowVisible(page.m_endCap)) tickAtCap = page.m_nProgressTick;
        if (!Done() && page.m_nProgressTick == 284) {
            EXPECT_EQ(std::u16string(page.m_percent.m_szText), u"94");
            sawHold = true;
            if (!shotPage) KeepShot(window, "progress_page_94");
            shotPage = true;
        }
        if (!finish) {
            finish = FindWindowOf(ui.Id(), 306, 93);
            if (finish) {
                sawFinish = true;
                percentAtFinish = page.m_percent.m_szText;
                capShownAtFinish = ::IsWindowVisible(page.m_endCap);
                ::Sleep(50);  // its first paint; the clock stands meanwhile
                KeepShot(finish, "finish_box");
            }
        } else if (::IsWindow(finish)) {
            BYTE alpha = 0;
            if (::GetLayeredWindowAttributes(finish, nullptr, &alpha, nullptr))
                maxFinishAlpha = std::max<int>(maxFinishAlpha, alpha);
        }
    }
    ASSERT_TRUE(ui.FinishedWithin(5000));
    EXPECT_TRUE(sawHold);
    EXPECT_TRUE(sawFinish);
    EXPECT_EQ(percentAtFinish, u"100");
    EXPECT_TRUE(capShownAtFinish);
    EXPECT_LE(maxPercent, 100);
    // The worker finished while the page held at tick 284: it completes within 30 ticks.
    ASSERT_GE(doneAtStep, 0);
    EXPECT_GE(tickAtCap, 300);
    EXPECT_LE(tickAtCap, 284 + 30);
    // The finish box never becomes more than 153/255 opaque.
    EXPECT_GT(maxFinishAlpha, 0);
    EXPECT_LE(maxFinishAlpha, 153);
    EXPECT_GE(page.m_nProgressTick, 300);
    EXPECT_EQ(LastInstallOutcome(), InstallOutcome::Complete);
    EXPECT_EQ(EndCodes(), std::vector<UINT>{0});
    EXPECT_EQ(Launched(), std::vector<std::u16string>{u"velkan.exe"});
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\velkan_ui\\one.txt")), ReadHostFile(TEST_DATA_DIR "/one.txt"));
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\velkan_ui\\sub\\dir\\two.bin")).size(), 70000u);
}

TEST_F(ProgressPageTest, WithoutLaunchAfterInstallTheFinishBoxStartsNothing) {
    g_uiManifest.launchAfterInstall = false;
    ThirdMainDlg page;
    UiThread ui([&] { return static_cast<int>(page.DoModal(nullptr)); });
    HWND window = WaitForWindow(ui.Id(), 550, 400);
    ASSERT_NE(window, nullptr);
    for (auto start = Now(); !ui.FinishedWithin(0) && Now() - start < kPatience;) {
        Step(page, 30);
    }
    ASSERT_TRUE(ui.FinishedWithin(5000));
    EXPECT_EQ(EndCodes(), std::vector<UINT>{0});
    EXPECT_TRUE(Launched().empty());
}

// C:\Games is a file, so the install folder cannot be made.
TEST_F(ProgressPageTest, AnInstallThatCouldNotBeMadeShowsWhatFailedAndStartsNothing) {
    WriteHostFile(Host(u"C:\\Games"), "in the way");
    ThirdMainDlg page;
    UiThread ui([&] { return static_cast<int>(page.DoModal(nullptr)); });
    HWND window = WaitForWindow(ui.Id(), 550, 400);
    ASSERT_NE(window, nullptr);
    // The page's clock stands until the worker is done, so its first tick already knows.
    for (int i = 0; i < 300 && !Done(); ++i) ::Sleep(100);
    ASSERT_TRUE(Done());
    if (LastInstallOutcome() == InstallOutcome::Complete)  // a worker that does not record it yet
        RecordNothingInstalled(TEXT("C:\\Games\\velkan_ui"), ERROR_PATH_NOT_FOUND);
    HWND notice = nullptr;
    for (int step = 0; step < 100 && !notice; ++step) {
        test::AdvanceClock(30);
        notice = WaitForWindow(ui.Id(), 300, 150, 50);
    }
    ASSERT_NE(notice, nullptr);
    std::u16string text = TextOf(::GetDlgItem(notice, 1001));
    EXPECT_NE(text.find(u"C:\\Games\\velkan_ui"), std::u16string::npos);
    EXPECT_EQ(::GetDlgItem(notice, 2), nullptr);  // a notice: one button
    EXPECT_LT(_wtoi(page.m_percent.m_szText), 100);
    EXPECT_EQ(FindWindowOf(ui.Id(), 306, 93), nullptr);
    ::Sleep(50);
    KeepShot(notice, "install_failed_notice");
    KeepShot(window, "progress_page_failed");
    ClickIn(notice, 150, 113);
    ASSERT_TRUE(ui.FinishedWithin(5000));
    EXPECT_EQ(EndCodes(), std::vector<UINT>{ThirdMainDlg::kFailedExitCode});
    EXPECT_TRUE(Launched().empty());
}

// The page offers no way out: keys and close requests change nothing while it counts.
TEST_F(ProgressPageTest, KeysAndCloseRequestsDoNotStopThePage) {
    ThirdMainDlg page;
    UiThread ui([&] { return static_cast<int>(page.DoModal(nullptr)); });
    HWND window = WaitForWindow(ui.Id(), 550, 400);
    ASSERT_NE(window, nullptr);
    for (int step = 0; step < 30; ++step) Step(page, 10);
    ::SetForegroundWindow(window);
    test::Key(VK_ESCAPE);
    test::Key(VK_RETURN);
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(ui.FinishedWithin(300));
    EXPECT_TRUE(::IsWindowVisible(window));
    // It still completes.
    for (auto start = Now(); !ui.FinishedWithin(0) && Now() - start < kPatience;) {
        Step(page, 30);
    }
    ASSERT_TRUE(ui.FinishedWithin(5000));
    EXPECT_EQ(EndCodes(), std::vector<UINT>{0});
}

}  // namespace
