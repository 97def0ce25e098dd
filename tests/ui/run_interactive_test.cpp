// The wizard's run as the entry point calls it: a second wizard on the machine shows the
// already-running notice and ends without installing or reporting anything.
#include "ui_run.h"
#include "ui_fixture.h"

namespace {

class RunInteractiveTest : public UiTest {};

TEST_F(RunInteractiveTest, ASecondWizardOnlyShowsTheNotice) {
    HANDLE first = ::CreateMutexW(nullptr, FALSE, TEXT("OnlyOneQMT"));
    ASSERT_NE(first, nullptr);
    UiThread ui([] { return RunInteractive(nullptr, nullptr, SW_SHOWNORMAL); });
    HWND notice = WaitForWindow(ui.Id(), 300, 150);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(notice, 1001)), u"Velkan安装程序已经在运行\n只能运行一个");
    ClickIn(notice, 150, 113);
    ASSERT_TRUE(ui.FinishedWithin(5000));
    EXPECT_EQ(ui.Result(), 0);
    EXPECT_EQ(FindWindowOf(ui.Id(), 550, 400), nullptr);
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\velkan_ui\\one.txt")), "<missing>");
    EXPECT_EQ(ReporterLog(), "<missing>");
    ::CloseHandle(first);
}

}  // namespace
