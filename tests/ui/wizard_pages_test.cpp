// The welcome and custom-install pages as windows: the welcome page takes its own folder back
// only when the custom-install page sends the user back (never when it hides), and comes back on
// the work area even from above the screen; the custom-install page's Enter key records the
// offers' boxes as its button does and installs into the typed folder.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include "install_session.h"
#include "license_messages.h"
#include "page_position.h"
#include "second_main_dlg.h"
#include "ui_fixture.h"
#include "ui_run.h"
#include "winhost/user_test.h"
#include "wizard_folder.h"

namespace test = winhost::user::test;

namespace {

class WizardPagesTest : public UiTest {
protected:
    static std::string Folder() {
        char folder[WizardFolder::kSize];
        WizardFolder::Get(folder);
        return folder;
    }

    // Waits (real time) until `done` holds.
    template <class F>
    static bool Eventually(F done, int ms = 5000) {
        for (int waited = 0; waited < ms; waited += 10) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
};

TEST_F(WizardPagesTest, TheWelcomePageTakesItsFolderBackOnlyWhenTheUserGoesBack) {
    UiThread ui([] { return RunInteractive(nullptr, nullptr, SW_SHOWNORMAL); });
    HWND page = WaitForWindow(ui.Id(), 550, 400);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Eventually([] { return Folder() == "C:\\Games\\velkan_ui"; }));

    // The custom-install page has a folder of its own while the welcome page hides.
    WizardFolder::Set("C:\\Games\\chosen");
    ::PostMessageW(page, WM_SHOWWINDOW, FALSE, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Folder(), "C:\\Games\\chosen");

    // Back from a custom page dragged above and left of the screen.
    ::ShowWindow(page, SW_HIDE);
    ::PostMessageW(page, WM_SHOWWINDOW, SHOW_FROM_CUSTOM_PAGE, PackPagePosition(-30, -120));
    EXPECT_TRUE(Eventually([] { return Folder() == "C:\\Games\\velkan_ui"; }));
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(page, MONITOR_DEFAULTTONEAREST), &info));
    RECT rect{};
    EXPECT_TRUE(Eventually([&] { return ::GetWindowRect(page, &rect) && rect.left == info.rcWork.left; }));
    EXPECT_EQ(rect.top, info.rcWork.top);
    EXPECT_EQ(rect.right - rect.left, 550);
    EXPECT_TRUE(::IsWindowVisible(page));
}

TEST_F(WizardPagesTest, ALicensePageComesFirstAndTheContentGrowsFromItsCorner) {
    g_uiManifest.webPageUrl = u"https://license.example/accept.html";
    g_uiManifest.webPageMode = u"1";
    UiThread ui([] { return RunInteractive(nullptr, nullptr, SW_SHOWNORMAL); });
    HWND page = WaitForWindow(ui.Id(), 450, 300);
    ASSERT_NE(page, nullptr);
    HWND install = ::GetDlgItem(page, 2000);
    ASSERT_NE(install, nullptr);
    EXPECT_FALSE(::IsWindowVisible(install));
    RECT before{};
    ::GetWindowRect(page, &before);

    ::PostMessageW(page, WM_LICENSE_ACCEPTED, 0, 0);
    RECT after{};
    ASSERT_TRUE(Eventually([&] { return ::GetWindowRect(page, &after) && after.right - after.left == 550; }));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom - after.top, 400);
    EXPECT_TRUE(Eventually([&] { return ::IsWindowVisible(install) != FALSE; }));

    ::PostMessageW(page, WM_LICENSE_QUIT, 0, 0);
    ASSERT_TRUE(Eventually([] { return !EndCodes().empty(); }));
    EXPECT_EQ(EndCodes().front(), 0u);
}

TEST_F(WizardPagesTest, TheEnterKeyRecordsTheOffersAndInstallsIntoTheTypedFolder) {
    AddOnOffer& offer = g_uiManifest.addOnOffers[0];
    offer.checked = 1;
    std::strcpy(offer.caption, "offer");
    std::strcpy(offer.program, "offer.exe");
    std::strcpy(offer.reportArgument, "offer_declined");
    InstallSession::Initialize();
    WizardFolder::Set(InstallSession::installPath);
    ASSERT_EQ(InstallSession::offerChecked[0], 1);

    SecondMainDlg page;
    UiThread ui([&] { return static_cast<int>(page.DoModal(nullptr)); });
    HWND window = WaitForWindow(ui.Id(), 550, 400);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(InstallSession::offerCount, 1);
    // The page fades in on the test's clock before it takes clicks.
    ASSERT_TRUE(Eventually([&] {
        test::AdvanceClock(10);
        return page.m_nFadeStep > 17;
    }));
    ClickIn(window, 110, 274);  // the offer's box, unticked
    ASSERT_TRUE(Eventually([&] { return page.m_offers[0].m_nChecked == 0; }));
    ::SetWindowTextW(page.m_hPathEdit, TEXT("C:\\Games\\typed\\"));
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);

    ASSERT_TRUE(Eventually([] { return InstallSession::installDone.load(); }, 30000));
    EXPECT_EQ(InstallSession::offerChecked[0], 0);
    EXPECT_STREQ(InstallSession::installPath, "C:\\Games\\typed");
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\typed\\one.txt")).empty(), false);
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\velkan_ui\\one.txt")), "<missing>");
}

}  // namespace
