// The entry point's choice of mode and its install paths.
#include <cstdlib>
#include <cstring>
#include <vector>
#include "app/command_line.h"
#include "app/install_session.h"
#include "engine/uninstall_record.h"
#include "machine_fixture.h"
#include "winhost/host.h"

namespace {

struct ModeCase {
    std::vector<std::u16string> args;
    bool silentByDefault;
    InstallMode mode;
};

InstallMode Pick(std::vector<std::u16string> args, bool silentByDefault) {
    std::vector<WCHAR*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return PickInstallMode(static_cast<int>(argv.size()), argv.data(), silentByDefault);
}

TEST(ModeTest, TheFirstMatchingRuleWins) {
    using M = InstallMode;
    const ModeCase cases[] = {
        {{u"setup.exe"}, true, M::SilentByDefault},
        {{u"setup.exe"}, false, M::Interactive},
        {{u"setup.exe", u"/s", u"x", u"D:\\v", u"1", u"0"}, false, M::SilentPathLaunchShortcuts},
        {{u"setup.exe", u"/VERYSILENT", u"x", u"D:\\v", u"1", u"0"}, true, M::SilentPathLaunchShortcuts},
        {{u"setup.exe", u"/S", u"x", u"D:\\v", u"1"}, false, M::SilentPathLaunch},
        {{u"setup.exe", u"/verysilent", u"x", u"D:\\v"}, false, M::SilentPath},
        {{u"setup.exe", u"/s", u"x"}, false, M::SilentDefaultFolder},
        {{u"setup.exe", u"/s"}, false, M::SilentDefaultFolder},
        {{u"setup.exe", u"/s", u"a", u"b", u"c", u"d", u"e"}, false, M::SilentDefaultFolder},
        {{u"setup.exe", u"/s", u"a", u"b", u"c", u"d", u"e"}, true, M::SilentByDefault},
        {{u"setup.exe", u"x", u"/s"}, false, M::Interactive},
        {{u"setup.exe", u"-s", u"x", u"D:\\v"}, false, M::Interactive},
        {{u"setup.exe", u"x", u"y", u"D:\\v"}, true, M::SilentByDefault},
    };
    for (const auto& c : cases) {
        std::string described;
        for (auto& a : c.args) described += winhost::Utf16ToUtf8(a) + " ";
        EXPECT_EQ(Pick(c.args, c.silentByDefault), c.mode) << described << "silentByDefault " << c.silentByDefault;
    }
}

class InstallPathTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        InstallSession::Initialize();
    }
};

TEST_F(InstallPathTest, PathArgumentsAreConvertedAndCleaned) {
    struct {
        const char16_t* argument;
        const char* path;
    } cases[] = {
        {u"D:\\Games\\My?Folder", "D:\\Games\\My Folder"},
        {u"D:\\Games\\\u0E01x", "D:\\Games\\ x"},  // no place in code page 936
        {u"D:\\游戏", "D:\\\xd3\xce\xcf\xb7"},
        {u"relative\\dir", "relative\\dir"},  // kept as it is
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetInstallPathFromArgument(c.argument)) << winhost::Utf16ToUtf8(c.argument);
        EXPECT_STREQ(InstallSession::installPath, c.path);
    }
}

TEST_F(InstallPathTest, EmptyOrOverlongArgumentsAreRefusedAndChangeNothing) {
    std::strcpy(InstallSession::installPath, "C:\\before");
    EXPECT_FALSE(SetInstallPathFromArgument(u""));
    std::u16string longest = u"C:\\" + std::u16string(static_cast<size_t>(MaxInstallPathLength()) - 3, u'x');
    std::u16string tooLong = longest + u"x";
    EXPECT_FALSE(SetInstallPathFromArgument(tooLong.c_str()));
    std::u16string wayTooLong(400, u'y');
    EXPECT_FALSE(SetInstallPathFromArgument(wayTooLong.c_str()));
    EXPECT_STREQ(InstallSession::installPath, "C:\\before");
    EXPECT_TRUE(SetInstallPathFromArgument(longest.c_str()));
}

struct DefaultCase {
    const char* manifestPath;
    const char* variable;  // value of TESTDIR, or null for none
    const char* expected;  // null: refused
};

TEST_F(InstallPathTest, DefaultPathDiscovery) {
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Windows"));
    std::string tooLong(250, 'z');
    const DefaultCase cases[] = {
        {"{TESTDIR}/velkan_kdrn", "C:\\Program Files", "C:\\Program Files\\velkan_kdrn"},
        {"{TESTDIR}/velkan_kdrn", "D:\\Apps\\", "D:\\Apps\\velkan_kdrn"},
        {"{TESTDIR}/velkan_kdrn", nullptr, "C:\\program files\\velkan"},
        {"{TESTDIR}/velkan_kdrn", "", "C:\\program files\\velkan"},
        {"{TESTDIR}", "E:\\Only", "E:\\Only\\"},
        {"{TESTDIR/velkan", "C:\\x", "C:\\program files\\velkan"},
        {"D:/Games/velkan", nullptr, "D:\\Games\\velkan"},
        {"games/velkan", nullptr, "C:\\Windows\\games\\velkan"},
        {"{TESTDIR}/velkan", tooLong.c_str(), nullptr},
    };
    for (const auto& c : cases) {
        if (c.variable) {
            setenv("TESTDIR", c.variable, 1);
        } else {
            unsetenv("TESTDIR");
        }
        std::memset(InstallSession::installPath, 0, sizeof InstallSession::installPath);
        std::strcpy(InstallSession::installPath, c.manifestPath);
        bool ok = DiscoverDefaultInstallPath();
        EXPECT_EQ(ok, c.expected != nullptr) << c.manifestPath;
        if (ok && c.expected) {
            EXPECT_STREQ(InstallSession::installPath, c.expected) << c.manifestPath;
        }
    }
    unsetenv("TESTDIR");
}

TEST_F(InstallPathTest, TheDefaultFolderOfThe32BitInstallerOnX64) {
    unsetenv("PROGRAMFILES");
    std::strcpy(InstallSession::installPath, "{PROGRAMFILES}/velkan_kdrn");
    ASSERT_TRUE(DiscoverDefaultInstallPath());
    EXPECT_STREQ(InstallSession::installPath, "C:\\Program Files (x86)\\velkan_kdrn");
}

}  // namespace
