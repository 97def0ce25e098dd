// The taskbar pin verbs on a shell that knows them and on one that does not.
#include <vector>
#include "shell_link_fixture.h"

namespace {

const std::u16string kTarget = u"C:\\Program Files (x86)\\Velkan\\velkan.exe";
const std::u16string kQuickLaunch = u"C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";
const std::u16string kQuickLaunchLink = kQuickLaunch + u"\\Velkan.lnk";
const std::u16string kPinnedLink = kQuickLaunch + u"\\User Pinned\\TaskBar\\Velkan.lnk";

INT_PTR Verb(LPCWSTR verb, const std::u16string& file) {
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file.c_str(), nullptr, nullptr, SW_HIDE));
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The taskbar's list of pins.
std::vector<std::u16string> Pins() {
    std::vector<std::u16string> pins;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Taskband", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return pins;
    WCHAR data[4096];
    DWORD size = sizeof data, type = 0;
    if (RegQueryValueExW(key, u"WinhostPinned", nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
        EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
        for (const WCHAR* p = data; *p; p += lstrlenW(p) + 1) pins.emplace_back(p);
    }
    RegCloseKey(key);
    return pins;
}

using TaskbarPins = ShellLinkTest;

TEST_F(TaskbarPins, PinCopiesTheLinkAndListsItUnpinRemovesBoth) {
    WriteLink(kQuickLaunchLink, kTarget, u"-e=5");
    EXPECT_GT(Verb(u"taskbarpin", kQuickLaunchLink), 32);
    EXPECT_EQ(ReadHostFile(Host(kPinnedLink)), ReadHostFile(Host(kQuickLaunchLink)));
    EXPECT_EQ(Pins(), std::vector<std::u16string>{kPinnedLink});
    // Pinned already: the verb is not offered again.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(Verb(u"TaskbarPin", kQuickLaunchLink), SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
    EXPECT_EQ(Pins().size(), 1u);

    EXPECT_GT(Verb(u"taskbarunpin", kQuickLaunchLink), 32);
    EXPECT_FALSE(Exists(kPinnedLink));
    EXPECT_TRUE(Exists(kQuickLaunchLink));
    EXPECT_TRUE(Pins().empty());
    EXPECT_EQ(Verb(u"taskbarunpin", kQuickLaunchLink), SE_ERR_NOASSOC);
}

TEST_F(TaskbarPins, PinOfAMissingFileFails) {
    EXPECT_EQ(Verb(u"taskbarpin", kQuickLaunchLink), SE_ERR_FNF);
    EXPECT_TRUE(Pins().empty());
}

TEST_F(TaskbarPins, UnpinningThePinnedCopyItselfWorksToo) {
    WriteLink(kQuickLaunchLink, kTarget, u"-e=5");
    ASSERT_GT(Verb(u"taskbarpin", kQuickLaunchLink), 32);
    EXPECT_GT(Verb(u"taskbarunpin", kPinnedLink), 32);
    EXPECT_FALSE(Exists(kPinnedLink));
    EXPECT_TRUE(Pins().empty());
}

// The installer's sequence run twice (unpin and delete what exists, write, pin, rewrite the
// pinned copy) leaves one link of each kind and one pin.
TEST_F(TaskbarPins, ReinstallLeavesOnePin) {
    for (int install = 0; install < 2; ++install) {
        if (Exists(kQuickLaunchLink)) {
            Verb(u"taskbarunpin", kQuickLaunchLink);
            DeleteFileW(kQuickLaunchLink.c_str());
            if (Exists(kPinnedLink)) {
                Verb(u"taskbarunpin", kPinnedLink);
                DeleteFileW(kPinnedLink.c_str());
            }
        }
        WriteLink(kQuickLaunchLink, kTarget, u"-e=5");
        EXPECT_GT(Verb(u"taskbarpin", kQuickLaunchLink), 32) << install;
        DeleteFileW(kPinnedLink.c_str());
        WriteLink(kPinnedLink, kTarget, u"-e=5");
    }
    EXPECT_EQ(Pins(), std::vector<std::u16string>{kPinnedLink});
    ASSERT_EQ(file_->Load(kPinnedLink.c_str(), STGM_READ), S_OK);
    EXPECT_EQ(Get(&IShellLinkW::GetArguments), u"-e=5");
}

TEST_F(TaskbarPins, AProgramIsPinnedThroughANewLinkToIt) {
    WriteHostFile(Host(kTarget), "program");
    EXPECT_GT(Verb(u"taskbarpin", kTarget), 32);
    ASSERT_EQ(Pins(), std::vector<std::u16string>{kPinnedLink.substr(0, kPinnedLink.rfind(u'\\')) + u"\\velkan.lnk"});
    ASSERT_EQ(file_->Load(Pins()[0].c_str(), STGM_READ), S_OK);
    EXPECT_EQ(Target(), kTarget);
}

using ShellWithoutPinVerbs = ShellLinkTest;

// As on Windows 10: both verbs fail, nothing is copied and nothing is pinned.
TEST_F(ShellWithoutPinVerbs, BothVerbsFailAndChangeNothing) {
    WriteMachineIni("shellPinVerbs=0\n");
    WriteLink(kQuickLaunchLink, kTarget, u"-e=5");
    SetLastError(0xdeadbeef);
    EXPECT_EQ(Verb(u"taskbarpin", kQuickLaunchLink), SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
    EXPECT_FALSE(Exists(kPinnedLink));
    EXPECT_TRUE(Pins().empty());
    EXPECT_EQ(Verb(u"taskbarunpin", kQuickLaunchLink), SE_ERR_NOASSOC);
    EXPECT_TRUE(Exists(kQuickLaunchLink));
    // The pinned-link folder is there all the same, so the installer's own copy can be written.
    WriteLink(kPinnedLink, kTarget, u"-e=5");
    EXPECT_TRUE(Exists(kPinnedLink));
    EXPECT_TRUE(Pins().empty());
}

}  // namespace
