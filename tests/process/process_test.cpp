// Starting programs of the machine: Windows command-line rules, program search, exit codes,
// waiting and ending them.
#include <thread>
#include <sys/stat.h>
#include "process_fixture.h"

namespace {

class ProcessStart : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
    }
    // Starts a command line whose program reports to C:\out.txt and says whether it ran.
    bool Runs(const std::u16string& line, LPCWSTR application = nullptr) {
        DeleteFileW(u"C:\\out.txt");
        PROCESS_INFORMATION pi;
        if (!Start(line, pi, application)) return false;
        EXPECT_EQ(WaitEnd(pi.hProcess), WAIT_OBJECT_0);
        return ReadHostFile(Host(u"C:\\out.txt")) != "<missing>";
    }
};

struct SplitCase {
    const char* name;
    const char16_t* tail;  // what follows "C:\Tools\child.exe report C:\out.txt"
    std::vector<std::string> args;
};

class CommandLineSplit : public ProcessStart, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(CommandLineSplit, ChildSeesTheWindowsSplitOfItsCommandLine) {
    InstallChild(u"C:\\Tools\\child.exe");
    std::u16string line = std::u16string(u"C:\\Tools\\child.exe report C:\\out.txt") + GetParam().tail;
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Start(line, pi)) << GetLastError();
    ASSERT_EQ(WaitEnd(pi.hProcess), WAIT_OBJECT_0);
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    std::vector<std::string> expected = {"cmdline=" + winhost::Utf16ToUtf8(line), "cwd=C:\\",
                                         "arg=C:\\Tools\\child.exe", "arg=report", "arg=C:\\out.txt"};
    for (auto& a : GetParam().args) expected.push_back("arg=" + a);
    EXPECT_EQ(ReportLines(u"C:\\out.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(SplitCase{"NoArguments", u"", {}},
                      SplitCase{"BlanksAndTabsSeparate", u" a  b\tc", {"a", "b", "c"}},
                      SplitCase{"QuotesGroup", u" \"a b\" c", {"a b", "c"}},
                      SplitCase{"QuotesInsideAWord", u" a\"b c\"d", {"ab cd"}},
                      SplitCase{"BackslashesAloneStay", u" a\\\\b", {"a\\\\b"}},
                      SplitCase{"EscapedQuote", u" \"a\\\"b\"", {"a\"b"}},
                      SplitCase{"EvenBackslashesBeforeQuote", u" a\\\\\\\\\"b c\"", {"a\\\\b c"}},
                      SplitCase{"EmptyQuotedArgument", u" \"\" x", {"", "x"}},
                      SplitCase{"ChineseText", u" \u5b89\u88c5", {"\xe5\xae\x89\xe8\xa3\x85"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessStart, FindsProgramsAsWindowsSearchesForThem) {
    InstallChild(u"C:\\Windows\\system32\\syschild.exe");
    InstallChild(u"C:\\Work\\here.exe");
    InstallChild(u"C:\\Program Files\\My App\\child.exe");
    // A bare name is searched for in the system folder and gets ".exe".
    EXPECT_TRUE(Runs(u"syschild report C:\\out.txt"));
    // A relative path is taken from the current folder.
    EXPECT_TRUE(Runs(u"Work\\here.exe report C:\\out.txt"));
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Work"));
    EXPECT_TRUE(Runs(u"here report C:\\out.txt"));
    // An unquoted path with blanks is tried piece by piece.
    EXPECT_TRUE(Runs(u"C:\\Program Files\\My App\\child.exe report C:\\out.txt"));
    EXPECT_TRUE(Runs(u"\"c:\\program files\\my app\\CHILD.EXE\" report C:\\out.txt"));
}

TEST_F(ProcessStart, MissingProgramFailsWithFileNotFound) {
    PROCESS_INFORMATION pi;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(Start(u"nosuch.exe report C:\\out.txt", pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    InstallChild(u"C:\\Program Files\\My App\\child.exe");
    // A quoted path is taken whole: no piece-by-piece search.
    EXPECT_FALSE(Start(u"\"C:\\Program Files\\My\" App\\child.exe", pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProcessStart, ApplicationNameIsNeitherSearchedNorGivenAnExtension) {
    InstallChild(u"C:\\Windows\\system32\\syschild.exe");
    InstallChild(u"C:\\Tools\\child.exe");
    PROCESS_INFORMATION pi;
    EXPECT_FALSE(Start(u"syschild report C:\\out.txt", pi, u"syschild.exe"));
    EXPECT_FALSE(Start(u"child report C:\\out.txt", pi, u"C:\\Tools\\child"));
    // The command line then is the child's whole command line, its first word included.
    EXPECT_TRUE(Runs(u"anything report C:\\out.txt", u"C:\\Tools\\child.exe"));
    EXPECT_EQ(ReportLines(u"C:\\out.txt").at(2), "arg=anything");
}

TEST_F(ProcessStart, ProgramWithoutRunBitStarts) {
    InstallChild(u"C:\\Tools\\child.exe", /*runBit=*/false);
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Start(u"C:\\Tools\\child.exe exit 5", pi)) << GetLastError();
    ASSERT_EQ(WaitEnd(pi.hProcess), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 5u);
}

TEST_F(ProcessStart, FileThatIsNoProgramFailsWithBadFormat) {
    WriteHostFile(Host(u"C:\\Tools\\notes.exe"), "just text");
    PROCESS_INFORMATION pi;
    EXPECT_FALSE(Start(u"C:\\Tools\\notes.exe", pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST_F(ProcessStart, ChildRunsInTheGivenFolder) {
    InstallChild(u"C:\\Tools\\child.exe");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Start(u"C:\\Tools\\child.exe report C:\\out.txt", pi, nullptr, u"c:\\data"));
    ASSERT_EQ(WaitEnd(pi.hProcess), WAIT_OBJECT_0);
    EXPECT_EQ(ReportLines(u"C:\\out.txt").at(1), "cwd=C:\\Data");
    EXPECT_FALSE(Start(u"C:\\Tools\\child.exe exit 0", pi, nullptr, u"C:\\NoSuchFolder"));
}

TEST_F(ProcessStart, WaitTimesOutWhileTheProgramRuns) {
    InstallChild(u"C:\\Tools\\child.exe");
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Start(u"C:\\Tools\\child.exe wait", pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
}

// A named mutex has one owner on the whole machine; an owner that ends gives it up.
TEST_F(ProcessStart, ANamedMutexIsOwnedByOneProcessAtATime) {
    InstallChild(u"C:\\Tools\\child.exe");
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Start(u"C:\\Tools\\child.exe own MachineWideTest C:\\owned.flag", pi));
    for (int i = 0; i < 300 && GetFileAttributesW(u"C:\\owned.flag") == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
    ASSERT_NE(GetFileAttributesW(u"C:\\owned.flag"), INVALID_FILE_ATTRIBUTES);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"MachineWideTest");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(mutex, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex));  // not the owner
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 0));
    WaitForSingleObject(pi.hProcess, 5000);
    EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // the owner may wait again
    // Another thread of this process waits until both waits are released.
    DWORD taken = 0;
    std::thread other([&] { taken = WaitForSingleObject(mutex, 0); });
    other.join();
    EXPECT_EQ(taken, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    std::thread again([&] {
        taken = WaitForSingleObject(mutex, 0);
        ReleaseMutex(mutex);
    });
    again.join();
    EXPECT_EQ(taken, WAIT_OBJECT_0);
    CloseHandle(mutex);
}

TEST_F(ProcessStart, TerminateProcessEndsItWithTheGivenCode) {
    InstallChild(u"C:\\Tools\\child.exe");
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Start(u"C:\\Tools\\child.exe wait", pi));
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 7));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    // An ended process cannot be terminated again.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 8));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(ProcessStart, OpenProcessByIdCanEndAndWaitForIt) {
    InstallChild(u"C:\\Tools\\child.exe");
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Start(u"C:\\Tools\\child.exe wait", pi));
    HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pi.dwProcessId);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitForSingleObject(opened, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(TerminateProcess(opened, 0));
    EXPECT_EQ(WaitEnd(pi.hProcess), WAIT_OBJECT_0);
    EXPECT_EQ(WaitEnd(opened), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(opened));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ProcessStart, ClosedHandleIsRefused) {
    InstallChild(u"C:\\Tools\\child.exe");
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Start(u"C:\\Tools\\child.exe exit 0", pi));
    started_.pop_back();
    ASSERT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(pi.hProcess));
}

}  // namespace
