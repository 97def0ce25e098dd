// Windows path rules on the machine: separators, drives, current folders, names.
#include <sys/stat.h>
#include <filesystem>
#include "winhost/host.h"
#include "machine_fixture.h"

namespace {

std::u16string FullPath(const char16_t* path) {
    WCHAR buffer[MAX_PATH];
    DWORD n = GetFullPathNameW(path, MAX_PATH, buffer, nullptr);
    if (n && n < MAX_PATH) return std::u16string(buffer, n);
    return winhost::Utf8ToUtf16("<error " + std::to_string(GetLastError()) + ">");
}

class PathTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Games", nullptr));
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Games"));
    }
};

struct FullPathCase {
    const char16_t* input;
    const char16_t* expected;
};

TEST_F(PathTest, FullPathsFollowWindowsRules) {
    const FullPathCase cases[] = {
        {u"C:\\a\\b", u"C:\\a\\b"},
        {u"c:/a/b", u"C:\\a\\b"},
        {u"C:\\a\\..\\b", u"C:\\b"},
        {u"C:\\a\\.\\b\\", u"C:\\a\\b\\"},
        {u"C:\\a//b", u"C:\\a\\b"},
        {u"C:\\name. . \\file.txt. ", u"C:\\name\\file.txt"},
        {u"C:\\..\\..", u"C:\\"},
        {u"x\\y", u"C:\\Games\\x\\y"},
        {u"\\top", u"C:\\top"},
        {u"C:rel", u"C:\\Games\\rel"},
        {u"C:", u"C:\\Games"},
        {u"Z:\\tmp", u"Z:\\tmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(FullPath(c.input), c.expected) << "input " << winhost::Utf16ToUtf8(c.input);
}

TEST_F(PathTest, EachDriveKeepsItsCurrentFolder) {
    std::filesystem::create_directories(root_ + "/drive_d/Work");
    ASSERT_TRUE(SetCurrentDirectoryW(u"D:\\Work"));
    EXPECT_EQ(FullPath(u"file"), u"D:\\Work\\file");
    EXPECT_EQ(FullPath(u"C:file"), u"C:\\Games\\file");
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:"));  // drive C alone means its current folder
    WCHAR current[MAX_PATH];
    ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, current), 8u);
    EXPECT_EQ(std::u16string(current), u"C:\\Games");
}

TEST_F(PathTest, CurrentFolderBufferTooSmallAsksForTheSize) {
    WCHAR small[4];
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetCurrentDirectoryW(4, small), 9u);  // "C:\Games" and its terminator
}

TEST_F(PathTest, NamesMatchIgnoringCaseAndKeepTheirCase) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Games\\MixedCase", nullptr));
    HANDLE f = CreateFileW(u"c:\\GAMES\\mixedcase\\New.TXT", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    struct stat st;
    EXPECT_EQ(stat((root_ + "/drive_c/Games/MixedCase/New.TXT").c_str(), &st), 0);
    EXPECT_EQ(GetFileAttributesW(u"C:\\games\\MIXEDCASE\\new.txt"), FILE_ATTRIBUTE_ARCHIVE);
    // Creating the same name in another case opens the existing file.
    SetLastError(0);
    f = CreateFileW(u"C:\\Games\\MixedCase\\NEW.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_EQ(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(PathTest, ForbiddenCharactersAreInvalidNames) {
    const char16_t* names[] = {u"C:\\a<b", u"C:\\a>b", u"C:\\a:b", u"C:\\a\"b", u"C:\\a|b", u"C:\\a?b", u"C:\\a*b",
                               u"C:\\a\x01" u"b", u"C:\\dir<\\file"};
    for (const char16_t* name : names) {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(CreateDirectoryW(name, nullptr)) << winhost::Utf16ToUtf8(name);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << winhost::Utf16ToUtf8(name);
        HANDLE f = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_EQ(f, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
}

TEST_F(PathTest, TrailingBlanksAndDotsAreDropped) {
    HANDLE f = CreateFileW(u"C:\\Games\\notes.txt. . ", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    EXPECT_EQ(ReadHostFile(root_ + "/drive_c/Games/notes.txt"), "");
    EXPECT_NE(GetFileAttributesW(u"C:\\Games\\notes.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PathTest, PathsLongerThanMaxPathAreRefused) {
    std::u16string longName = u"C:\\" + std::u16string(260, u'a');
    SetLastError(0);
    EXPECT_EQ(CreateFileW(longName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    // A folder must leave room for an 8.3 name below it.
    std::u16string folder = u"C:\\" + std::u16string(250, u'b');
    EXPECT_FALSE(CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    std::u16string fits = u"C:\\" + std::u16string(240, u'b');
    EXPECT_TRUE(CreateDirectoryW(fits.c_str(), nullptr));
}

TEST_F(PathTest, DriveZIsTheHostRoot) {
    std::string hostFile = root_ + "/zfile.txt";
    WriteHostFile(hostFile, "host");
    std::u16string windows = winhost::WindowsPathFromHost(hostFile);
    EXPECT_EQ(windows.substr(0, 3), u"Z:\\");
    EXPECT_NE(GetFileAttributesW(windows.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(winhost::WindowsPathFromHost(root_ + "/drive_c/Windows"), u"C:\\Windows");
}

TEST_F(PathTest, MissingDriveIsPathNotFound) {
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(u"Q:\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
