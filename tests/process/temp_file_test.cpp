// Temporary folder and unique temporary file names.
#include <regex>
#include "process_fixture.h"

namespace {

using TempFiles = MachineTest;

TEST_F(TempFiles, TempPathIsTheUsersTempFolderWithABackslash) {
    char path[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, path);
    EXPECT_EQ(std::string(path, n), "C:\\Users\\Player\\AppData\\Local\\Temp\\");
    // Too small a buffer: the size needed, terminator included.
    char small[4];
    EXPECT_EQ(GetTempPathA(sizeof small, small), n + 1);
}

TEST_F(TempFiles, ChosenNameIsPrefixHexNumberAndTmpAndTheFileIsCreated) {
    char folder[MAX_PATH], first[MAX_PATH], second[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    UINT a = GetTempFileNameA(folder, "Version", 0, first);
    UINT b = GetTempFileNameA(folder, "Version", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(std::string(first), std::string(second));
    std::regex pattern(R"(C:\\Users\\Player\\AppData\\Local\\Temp\\Ver([0-9A-F]{1,4})\.tmp)");
    std::cmatch m;
    ASSERT_TRUE(std::regex_match(first, m, pattern)) << first;
    EXPECT_EQ(std::stoul(m[1].str(), nullptr, 16), a);
    EXPECT_TRUE(std::regex_match(second, pattern)) << second;
    EXPECT_EQ(ReadHostFile(Host(winhost::AnsiToUtf16(first))), "");
    EXPECT_EQ(ReadHostFile(Host(winhost::AnsiToUtf16(second))), "");
}

TEST_F(TempFiles, GivenNumberOnlyFormsTheName) {
    WCHAR name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp", u"Col", 0xABC, name), 0xABCu);
    EXPECT_EQ(std::u16string(name), u"C:\\Windows\\Temp\\ColABC.tmp");
    EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp\\", nullptr, 0x1F, name), 0x1Fu);
    EXPECT_EQ(std::u16string(name), u"C:\\Windows\\Temp\\1F.tmp");
}

TEST_F(TempFiles, RefusesAMissingOrTooLongFolder) {
    WCHAR name[MAX_PATH];
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetTempFileNameW(u"C:\\NoSuchFolder", u"Ver", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    std::u16string longFolder = u"C:\\" + std::u16string(MAX_PATH - 14 - 2, u'a');
    EXPECT_EQ(GetTempFileNameW(longFolder.c_str(), u"Ver", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

}  // namespace
