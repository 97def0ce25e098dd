// The question asked before a running client is shut down, answered by clicks on its box: the
// real client program, and a program of the same file name that is not the marked client.
#include <sys/stat.h>
#include <filesystem>
#include <vector>
#include "running_client.h"
#include "running_client_prompt.h"
#include "ui_fixture.h"

namespace fs = std::filesystem;

namespace {

class RunningClientPromptTest : public UiTest {
protected:
    void TearDown() override {
        for (HANDLE h : started_) {
            DWORD code = 0;
            if (::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE) ::TerminateProcess(h, 1);
            ::WaitForSingleObject(h, 10000);
            ::CloseHandle(h);
        }
        UiTest::TearDown();
    }

    // Copies a program into the machine and starts it.
    HANDLE Start(const char* program, const std::u16string& windowsPath, const std::u16string& args = u"") {
        std::string host = Host(windowsPath);
        fs::create_directories(fs::path(host).parent_path());
        fs::copy_file(program, host, fs::copy_options::overwrite_existing);
        ::chmod(host.c_str(), 0755);
        std::u16string line = u"\"" + windowsPath + u"\" " + args;
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return nullptr;
        ::CloseHandle(pi.hThread);
        started_.push_back(pi.hProcess);
        return pi.hProcess;
    }

    HANDLE StartClient() {
        HANDLE client = Start(VELKAN_PROGRAM, u"C:\\Program Files\\Velkan\\velkan.exe");
        for (int i = 0; client && i < 1000; ++i) {
            if (FindClientChildWindow(ClientWindowMarker, ClientChildWindowMarker)) return client;
            ::Sleep(10);
        }
        return nullptr;
    }

    static bool Running(HANDLE process) {
        DWORD code = 0;
        return ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    }

    std::vector<HANDLE> started_;
};

constexpr POINT kContinue{106, 113};
constexpr POINT kQuit{196, 113};

TEST_F(RunningClientPromptTest, WithoutAClientNeitherAsks) {
    UiThread ui([] { return CloseRunningClient() * 10 + TerminateRunningClient(); });
    ASSERT_TRUE(ui.FinishedWithin(5000));
    EXPECT_EQ(ui.Result(), 0);
    EXPECT_EQ(ReporterLog(), "<missing>");
}

TEST_F(RunningClientPromptTest, TheQuestionNamesTheClient) {
    ASSERT_NE(StartClient(), nullptr);
    UiThread ui([] { return int{TerminateRunningClient()}; });
    HWND box = WaitForWindow(ui.Id(), 300, 150);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(box, 1001)), u"安装程序检测到Velkan正在运行\n是否关闭程序继续安装？");
    KeepShot(box, "running_client_prompt");
    ClickIn(box, kQuit.x, kQuit.y);
    ASSERT_TRUE(ui.FinishedWithin(5000));
}

// Refusing keeps the client; only the polite variant reports the cancel.
TEST_F(RunningClientPromptTest, QuitKeepsTheClientAndTheCallerEnds) {
    struct Case {
        bool (*ask)();
        bool reports;
    };
    for (const Case& c : {Case{TerminateRunningClient, false}, Case{CloseRunningClient, true}}) {
        SCOPED_TRACE(c.reports ? "close" : "terminate");
        HANDLE client = StartClient();
        ASSERT_NE(client, nullptr);
        UiThread ui([&] { return int{c.ask()}; });
        HWND box = WaitForWindow(ui.Id(), 300, 150);
        ASSERT_NE(box, nullptr);
        ClickIn(box, kQuit.x, kQuit.y);
        ASSERT_TRUE(ui.FinishedWithin(5000));
        EXPECT_EQ(ui.Result(), 1);
        EXPECT_TRUE(Running(client));
        std::string log = ReporterLog();
        EXPECT_EQ(log.find("tui_std/1.0.0.1/3 cancelinstall") != std::string::npos, c.reports) << log;
        ::TerminateProcess(client, 1);
        ::WaitForSingleObject(client, 10000);
    }
}

TEST_F(RunningClientPromptTest, TerminatingEndsTheMarkedClientAndNotAnotherProgramOfItsName) {
    // Started first from another folder: a search by file name alone would find this one.
    HANDLE other = Start(STANDIN_PROGRAM, u"C:\\Other\\velkan.exe", u"mismarked");
    ASSERT_NE(other, nullptr);
    HANDLE client = StartClient();
    ASSERT_NE(client, nullptr);
    UiThread ui([] { return int{TerminateRunningClient()}; });
    HWND box = WaitForWindow(ui.Id(), 300, 150);
    ASSERT_NE(box, nullptr);
    ClickIn(box, kContinue.x, kContinue.y);
    ASSERT_TRUE(ui.FinishedWithin(15000));
    EXPECT_EQ(ui.Result(), 0);
    EXPECT_EQ(::WaitForSingleObject(client, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(Running(other));
    EXPECT_EQ(FindWindowByMarker(ClientWindowMarker), nullptr);
    EXPECT_EQ(ReporterLog(), "<missing>");
}

TEST_F(RunningClientPromptTest, ContinuingClosesTheClientPolitely) {
    HANDLE client = StartClient();
    ASSERT_NE(client, nullptr);
    UiThread ui([] { return int{CloseRunningClient()}; });
    HWND box = WaitForWindow(ui.Id(), 300, 150);
    ASSERT_NE(box, nullptr);
    ClickIn(box, kContinue.x, kContinue.y);
    ASSERT_TRUE(ui.FinishedWithin(15000));
    EXPECT_EQ(ui.Result(), 0);
    EXPECT_EQ(::WaitForSingleObject(client, 5000), WAIT_OBJECT_0);
    std::string log = ReadHostFile(Host(u"C:\\Program Files\\Velkan\\log\\client.log"));
    EXPECT_NE(log.find("WM_CLOSE wParam 1 to the panel"), std::string::npos) << log;
}

}  // namespace
