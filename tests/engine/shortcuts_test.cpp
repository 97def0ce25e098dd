// The client's links: start-menu group, Quick Launch, taskbar pin and desktop.
#include <cstring>
#include "install_session.h"
#include "shortcuts.h"
#include "link_reader.h"
#include "test_manifest.h"
#include "winhost/host.h"

namespace {

class ShortcutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::strcpy(InstallSession::installPath, "C:\\Games\\Velkan");
    }
    using Link = LinkFields;
    static Link Read(const std::u16string& path) { return ReadLink(path); }
    int CountLinks(const std::string& hostFolder) {
        int n = 0;
        WIN32_FIND_DATAW data;
        std::u16string pattern = winhost::WindowsPathFromHost(hostFolder) + u"\\*.lnk";
        HANDLE find = FindFirstFileW(pattern.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return 0;
        do ++n;
        while (FindNextFileW(find, &data));
        FindClose(find);
        return n;
    }
    std::string Pins() {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Taskband", 0, KEY_READ, &k))
            return "<none>";
        BYTE data[4096];
        DWORD size = sizeof data;
        LSTATUS s = RegQueryValueExW(k, u"WinhostPinned", nullptr, nullptr, data, &size);
        RegCloseKey(k);
        return s == ERROR_SUCCESS ? winhost::Utf16ToUtf8(std::u16string(reinterpret_cast<char16_t*>(data), size / 2)) : "<none>";
    }
    const std::u16string quickLaunch = u"C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";
    const std::u16string group = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Velkan Test";
};

TEST_F(ShortcutTest, TheStartMenuGroupHasThreeLinks) {
    CreateStartMenuShortcuts();
    Link client = Read(group + u"\\Velkan Test Link.lnk");
    EXPECT_EQ(client.target, u"C:\\Games\\Velkan\\velkan.exe");
    EXPECT_EQ(client.arguments, u"-e=4");
    EXPECT_EQ(client.folder, u"C:\\Games\\Velkan");
    EXPECT_EQ(client.show, SW_SHOWNORMAL);
    Link lsp = Read(group + u"\\修复LSP.lnk");
    EXPECT_EQ(lsp.target, u"C:\\Games\\Velkan\\UninstallLsp.exe");
    EXPECT_EQ(lsp.arguments, u"");
    Link uninstall = Read(group + u"\\卸载 Velkan Test.lnk");
    EXPECT_EQ(uninstall.target, u"C:\\Games\\Velkan\\Uninstall.exe");
    EXPECT_EQ(uninstall.folder, u"C:\\Games\\Velkan");
}

TEST_F(ShortcutTest, DesktopQuickLaunchAndPinnedLinksWithTheirEntryCodes) {
    for (int run = 0; run < 2; ++run) CreateDesktopAndTaskbarShortcuts();
    Link quick = Read(quickLaunch + u"\\Velkan Test Link.lnk");
    Link pinned = Read(quickLaunch + u"\\User Pinned\\TaskBar\\Velkan Test Link.lnk");
    Link desktop = Read(u"C:\\Users\\Public\\Desktop\\Velkan Test Link.lnk");
    EXPECT_EQ(quick.arguments, u"-e=5");
    EXPECT_EQ(pinned.arguments, u"-e=5");
    EXPECT_EQ(desktop.arguments, u"-e=1");
    for (const Link* l : {&quick, &pinned, &desktop}) {
        EXPECT_EQ(l->target, u"C:\\Games\\Velkan\\velkan.exe");
        EXPECT_EQ(l->folder, u"C:\\Games\\Velkan");
    }
    // Run twice: still one link of each kind and one pin.
    EXPECT_EQ(CountLinks(Host(quickLaunch)), 1);
    EXPECT_EQ(CountLinks(Host(quickLaunch + u"\\User Pinned\\TaskBar")), 1);
    EXPECT_EQ(CountLinks(root_ + "/drive_c/Users/Public/Desktop"), 1);
    std::string pins = Pins();
    EXPECT_EQ(pins.find("Velkan Test Link.lnk"), pins.rfind("Velkan Test Link.lnk")) << pins;
    EXPECT_NE(pins.find("Velkan Test Link.lnk"), std::string::npos) << pins;
}

TEST_F(ShortcutTest, APinnedLinkWithoutItsQuickLaunchLinkIsRewritten) {
    WriteHostFile(Host(quickLaunch + u"\\User Pinned\\TaskBar\\Velkan Test Link.lnk"), "stale");
    CreateDesktopAndTaskbarShortcuts();
    EXPECT_EQ(Read(quickLaunch + u"\\User Pinned\\TaskBar\\Velkan Test Link.lnk").arguments, u"-e=5");
}

TEST_F(ShortcutTest, AShellWithoutPinVerbsStillGetsTheLinks) {
    WriteMachineIni("[machine]\nshellPinVerbs=0\n");
    CreateDesktopAndTaskbarShortcuts();
    EXPECT_EQ(Read(quickLaunch + u"\\Velkan Test Link.lnk").arguments, u"-e=5");
    EXPECT_EQ(Read(quickLaunch + u"\\User Pinned\\TaskBar\\Velkan Test Link.lnk").arguments, u"-e=5");
    EXPECT_EQ(Pins(), "<none>");
}

}  // namespace
