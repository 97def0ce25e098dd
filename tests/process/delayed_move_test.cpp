// Moves delayed until restart: recorded in PendingFileRenameOperations as Windows records them,
// and carried out by `winhost restart`.
#include <filesystem>
#include <fstream>
#include "process_fixture.h"

namespace {

class DelayedMove : public MachineTest {
protected:
    // The raw value as UTF-16 text (NULs included), or "<none>".
    static std::u16string Pending() {
        HKEY key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                          &key) != ERROR_SUCCESS)
            return u"<none>";
        WCHAR data[8192];
        DWORD size = sizeof data, type = 0;
        LSTATUS rc = RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return u"<none>";
        EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
        return std::u16string(data, size / sizeof(WCHAR));
    }
    std::string Restart() {
        std::string command = std::string("'") + WINHOST_TOOL + "' restart 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
        EXPECT_EQ(pclose(pipe), 0) << output;
        return output;
    }
    bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
};

using namespace std::string_literals;

TEST_F(DelayedMove, DeletionIsRecordedAsSourceAndEmptyTarget) {
    char folder[MAX_PATH], name[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "Ver", 0x1A, name), 0u);
    WriteHostFile(Host(winhost::AnsiToUtf16(name)), "reporter");
    ASSERT_TRUE(MoveFileExA(name, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(Pending(), u"\\??\\C:\\Users\\Player\\AppData\\Local\\Temp\\Ver1A.tmp\0\0\0"s);
    // Nothing happens before the restart.
    EXPECT_TRUE(Exists(u"C:\\Users\\Player\\AppData\\Local\\Temp\\Ver1A.tmp"));
}

TEST_F(DelayedMove, OperationsAppendInOrderWithReplaceMarkedByExclamation) {
    WriteHostFile(Host(u"C:\\a.tmp"), "a");
    WriteHostFile(Host(u"C:\\new.dll"), "new");
    WriteHostFile(Host(u"C:\\b.tmp"), "b");
    ASSERT_TRUE(MoveFileExW(u"c:\\A.TMP", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(MoveFileExW(u"C:\\new.dll", u"C:\\Windows\\old.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(MoveFileExW(u"C:\\b.tmp", u"C:\\c.tmp", MOVEFILE_DELAY_UNTIL_REBOOT));
    // Paths are recorded full, as they were given.
    EXPECT_EQ(Pending(), u"\\??\\C:\\A.TMP\0\0"
                         u"\\??\\C:\\new.dll\0!\\??\\C:\\Windows\\old.dll\0"
                         u"\\??\\C:\\b.tmp\0\\??\\C:\\c.tmp\0\0"s);
}

TEST_F(DelayedMove, ReadOnlyAndOpenFilesCanBeScheduled) {
    WriteHostFile(Host(u"C:\\locked.tmp"), "x");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\locked.tmp", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileW(u"C:\\locked.tmp"));
    EXPECT_TRUE(MoveFileExW(u"C:\\locked.tmp", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    WriteHostFile(Host(u"C:\\open.tmp"), "x");
    HANDLE h = CreateFileW(u"C:\\open.tmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MoveFileExW(u"C:\\open.tmp", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    CloseHandle(h);
}

TEST_F(DelayedMove, RefusesAMissingSourceAndCopying) {
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(MoveFileExW(u"C:\\missing.tmp", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    WriteHostFile(Host(u"C:\\a.tmp"), "a");
    EXPECT_FALSE(MoveFileExW(u"C:\\a.tmp", u"D:\\a.tmp", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Pending(), u"<none>");
}

TEST_F(DelayedMove, RestartCarriesTheOperationsOutAndClearsTheRecord) {
    WriteHostFile(Host(u"C:\\Temp\\Ver1.tmp"), "1");
    WriteHostFile(Host(u"C:\\Temp\\Ver2.tmp"), "2");
    WriteHostFile(Host(u"C:\\new.dll"), "new");
    WriteHostFile(Host(u"C:\\Windows\\old.dll"), "old");
    WriteHostFile(Host(u"C:\\keep.txt"), "moved?");
    WriteHostFile(Host(u"C:\\taken.txt"), "there first");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Full", nullptr));
    WriteHostFile(Host(u"C:\\Full\\file"), "f");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Temp\\Ver2.tmp", FILE_ATTRIBUTE_READONLY));
    for (const char16_t* f : {u"C:\\Temp\\Ver1.tmp", u"C:\\Temp\\Ver2.tmp", u"C:\\Full"})
        ASSERT_TRUE(MoveFileExW(f, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(MoveFileExW(u"C:\\new.dll", u"C:\\Windows\\old.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(MoveFileExW(u"C:\\keep.txt", u"C:\\taken.txt", MOVEFILE_DELAY_UNTIL_REBOOT));
    std::filesystem::create_directories(root_ + "/run/processes");
    std::ofstream(root_ + "/run/processes/12345") << "pid=12345\n";

    std::string output = Restart();
    EXPECT_FALSE(Exists(u"C:\\Temp\\Ver1.tmp")) << output;
    EXPECT_FALSE(Exists(u"C:\\Temp\\Ver2.tmp"));
    EXPECT_FALSE(Exists(u"C:\\new.dll"));
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Windows\\old.dll")), "new");
    // No "!": a taken target stays, and so does the source. A folder with files stays.
    EXPECT_EQ(ReadHostFile(Host(u"C:\\taken.txt")), "there first");
    EXPECT_TRUE(Exists(u"C:\\keep.txt"));
    EXPECT_TRUE(Exists(u"C:\\Full\\file"));
    EXPECT_EQ(Pending(), u"<none>");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/run/processes/12345"));
    EXPECT_NE(output.find("deleted C:\\Temp\\Ver1.tmp\n"), std::string::npos) << output;
    EXPECT_NE(output.find("could not move C:\\keep.txt -> C:\\taken.txt\n"), std::string::npos) << output;
    // A second restart has nothing left to do.
    EXPECT_EQ(Restart(), "restarted: 0 process records cleared\n");
}

}  // namespace
