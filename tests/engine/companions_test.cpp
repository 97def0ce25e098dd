// Companion programs: statistics reports, add-on offers, the icon animation.
#include <cstring>
#include <filesystem>
#include "install_session.h"
#include "add_on_offers.h"
#include "icon_animation.h"
#include "statistics.h"
#include "test_manifest.h"
#include "winhost/host.h"

namespace {

class CompanionTest : public EngineTest {
protected:
    std::string Recorded() const { return ReadHostFile(root_ + "/drive_c/recorder.log"); }
    void InstallRecorderAs(const std::string& folder, const std::string& name) {
        std::filesystem::create_directories(root_ + "/drive_c/" + folder);
        std::filesystem::copy_file(RECORDER_PROGRAM, root_ + "/drive_c/" + folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string PendingRenames() {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &k))
            return "";
        BYTE data[8192];
        DWORD size = sizeof data;
        LSTATUS s = RegQueryValueExW(k, u"PendingFileRenameOperations", nullptr, nullptr, data, &size);
        RegCloseKey(k);
        if (s != ERROR_SUCCESS) return "";
        std::u16string text(reinterpret_cast<char16_t*>(data), size / 2);
        for (auto& c : text) if (c == 0) c = u'|';
        return winhost::Utf16ToUtf8(text);
    }
};

TEST_F(CompanionTest, EachReportRunsItsOwnTemporaryCopyDeletedAtRestart) {
    ReportInstallEvent("tst_std/1.0.0.1/2 startinstall");
    ReportInstallEvent("tst_std/1.0.0.1/4 quickinstall");
    ReportAddOnDeclined("offer-x");
    std::string recorded = Recorded();
    EXPECT_NE(recorded.find(".tmp\" tst_std/1.0.0.1/2 startinstall\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(".tmp\" tst_std/1.0.0.1/4 quickinstall\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(".tmp\" offer-x canceladdsoftware\n"), std::string::npos) << recorded;
    int copies = 0, ver = 0;
    for (auto& e : std::filesystem::directory_iterator(root_ + "/drive_c/Users/Player/AppData/Local/Temp")) {
        std::string name = e.path().filename().string();
        ++copies;
        if (name.rfind("Ver", 0) == 0) ++ver;
        EXPECT_NE(PendingRenames().find(name + "||"), std::string::npos) << name << " " << PendingRenames();
    }
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(ver, 2);
}

TEST_F(CompanionTest, FirstInstallAndReinstallReports) {
    InstallRecorderAs("Games/V", "VersionCollect.exe");
    std::strcpy(InstallSession::installPath, "C:/Games/V/");
    RunInstallStatsCommands();
    HKEY vendor = nullptr;
    RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\quorl", &vendor);
    RegCloseKey(vendor);
    RunInstallStatsCommands();
    EXPECT_EQ(Recorded(), "\"C:/Games/V/VersionCollect.exe\" tst_std/1.0.0.1/0 install\n"
                          "\"C:/Games/V/VersionCollect.exe\" tst_std/1.0.0.1/1 install\n");
}

TEST_F(CompanionTest, AddOnOffersRunTickedAndReportUntickedUpToTheShownOnes) {
    PackageManifest m = g_testManifest;
    m.addOnOffers[0] = {1, "first", "addon.exe --quiet", "first-arg"};
    m.addOnOffers[1] = {1, "second", "second.exe", "second-arg"};
    g_manifest = &m;
    InstallRecorderAs("Games/V", "addon.exe");
    std::strcpy(InstallSession::installPath, "C:\\Games\\V");
    InstallSession::offerCount = 2;
    InstallSession::offerChecked[0] = 1;
    InstallSession::offerChecked[1] = 0;  // shown and unticked
    RunAddOnOffers();
    g_manifest = &g_testManifest;
    std::string recorded = Recorded();
    EXPECT_EQ(recorded.rfind("\"C:\\Games\\V\\addon.exe\" --quiet\n", 0), 0u) << recorded;  // the path quoted
    EXPECT_NE(recorded.find(".tmp\" second-arg canceladdsoftware\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("\n", recorded.find("canceladdsoftware")), recorded.size() - 1);
}

TEST_F(CompanionTest, TheShippedEmptyOfferTableDoesNothing) {
    InstallSession::offerCount = 0;
    RunAddOnOffers();
    EXPECT_EQ(Recorded(), "<missing>");
}

TEST_F(CompanionTest, TheIconAnimationOfThe64BitShell) {
    InstallRecorderAs("Games/V", "RIRaver64.exe");
    InstallRecorderAs("Games/V", "RIRaver.exe");
    std::strcpy(InstallSession::installPath, "C:\\Games\\V");
    StartIconAnimation();
    EXPECT_EQ(Recorded(), "\"C:\\Games\\V\\RIRaver64.exe\" -install_velkan_icon_animation \"Velkan Test Link\"\n");
}

TEST_F(CompanionTest, TheIconAnimationOfThe32BitShell) {
    WriteMachineIni("[machine]\narchitecture=x86\n");
    InstallRecorderAs("Games/V", "RIRaver.exe");
    std::strcpy(InstallSession::installPath, "C:\\Games\\V");
    StartIconAnimation();
    EXPECT_EQ(Recorded(), "\"C:\\Games\\V\\RIRaver.exe\" -install_velkan_icon_animation \"Velkan Test Link\"\n");
}

TEST_F(CompanionTest, AMissingProgramIsPassedOver) {
    std::strcpy(InstallSession::installPath, "C:\\Nowhere");
    StartIconAnimation();
    RunInstallStatsCommands();
    EXPECT_EQ(Recorded(), "<missing>");
}

}  // namespace
