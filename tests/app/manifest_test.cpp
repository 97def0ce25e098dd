// The shipped build's manifest: its tables have the shape their readers rely on.
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include "package_manifest.h"
#include "winhost/host.h"

namespace {

std::set<std::string> Entries(const ManifestTable& t) {
    std::set<std::string> s;
    for (int i = 0; i < t.count; ++i) s.insert(t.entries[i]);
    return s;
}

TEST(ShippedManifest, TextsAndTag) {
    const PackageManifest& m = *g_manifest;
    EXPECT_EQ(std::string(m.displayName), winhost::Utf16ToAnsi(u"Kedran专版_Velkan网游加速器"));
    EXPECT_STREQ(m.shortcutName, m.displayName);
    EXPECT_LE(std::string(m.shortcutName).size() + 4, 63u);
    EXPECT_LE(std::string(m.displayName).size(), 127u);
    std::string tag = m.uninstallCommandList.entries[0];
    EXPECT_TRUE(std::regex_match(tag, std::regex("[a-z]+_[a-z]+/[0-9]+(\\.[0-9]+)+"))) << tag;
    EXPECT_EQ(std::string(m.statStartInstall), tag + "/2 startinstall");
    EXPECT_EQ(std::string(m.statCancelInstall), tag + "/3 cancelinstall");
    EXPECT_EQ(std::string(m.statQuickInstall), tag + "/4 quickinstall");
    EXPECT_STREQ(m.defaultInstallPath, "{PROGRAMFILES}/velkan_kdrn");
    EXPECT_TRUE(m.silentByDefault);
    EXPECT_TRUE(m.autoRunDefault);
    EXPECT_TRUE(m.launchAfterInstall);
    EXPECT_FALSE(m.noticeAfterSilentInstall);
    for (const AddOnOffer& o : m.addOnOffers) EXPECT_EQ(o.checked, 0);
}

TEST(ShippedManifest, CommandTables) {
    const PackageManifest& m = *g_manifest;
    std::string tag = m.uninstallCommandList.entries[0];
    ASSERT_EQ(m.uninstallCommandList.count, 5);
    for (int i = 0; i < 5; ++i) EXPECT_LT(std::string(m.uninstallCommandList.entries[i]).size(), 128u);
    EXPECT_EQ(Entries(m.uninstallCommandList),
              (std::set<std::string>{tag, "VersionCollect.exe " + tag + " uninstall", "uninstallLsp.exe",
                                     "RIRaver.exe uninstall_icon", "RIRaver64.exe uninstall_icon"}));
    ASSERT_EQ(m.firstInstallCommands.count, 1);
    ASSERT_EQ(m.reinstallCommands.count, 1);
    EXPECT_EQ(std::string(m.firstInstallCommands.entries[0]), "VersionCollect.exe " + tag + "/0 install");
    EXPECT_EQ(std::string(m.reinstallCommands.entries[0]), "VersionCollect.exe " + tag + "/1 install");
}

// Twenty files (three named twice), seven folders, then six files of the log folder.
TEST(ShippedManifest, CleanupList) {
    const ManifestTable& t = g_manifest->cleanupList;
    ASSERT_EQ(t.count, 33);
    std::set<std::string> files;
    for (int i = 0; i < 20; ++i) {
        std::string e = t.entries[i];
        EXPECT_NE(e.back(), '/') << e;
        files.insert(e);
    }
    EXPECT_EQ(files.size(), 17u);
    for (const char* f : {"uninstall.dat", "unins000.exe", "UninstallLsp.exe", "uninstall.exe"}) EXPECT_EQ(files.count(f), 1u) << f;
    std::set<std::string> folders;
    for (int i = 20; i < 27; ++i) {
        std::string e = t.entries[i];
        if (e[0] == '/') e.erase(0, 1);
        folders.insert(e);
    }
    EXPECT_EQ(folders, (std::set<std::string>{"config/", "data/", "gamelogo/", "linkicons/", "tmp/", "skin/", "log/"}));
    for (int i = 27; i < 33; ++i) EXPECT_EQ(std::string(t.entries[i]).rfind("log/", 0), 0u) << t.entries[i];
}

TEST(ShippedManifest, PayloadTable) {
    const ManifestTable& t = g_manifest->payloadFileTable;
    ASSERT_EQ(t.count, 88);
    std::set<std::string> entries;
    for (int i = 0; i < t.count; ++i) {
        std::string e = t.entries[i];
        EXPECT_NE(e.front(), '/') << e;
        EXPECT_NE(e.back(), '/') << e;
        entries.insert(e);
    }
    EXPECT_EQ(entries.size(), 88u);
    for (const char* p : {"velkan.exe", "Uninstall.exe", "UninstallLsp.exe", "VersionCollect.exe", "js.dll"})
        EXPECT_EQ(entries.count(p), 1u) << p;
    for (const char* folder : {"config/", "data/", "skin/"}) {
        bool found = false;
        for (auto& e : entries) found = found || e.rfind(folder, 0) == 0;
        EXPECT_TRUE(found) << folder;
    }
}

}  // namespace
