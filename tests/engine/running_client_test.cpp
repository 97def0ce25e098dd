// Finding the running client by its window markers, and closing or ending it: with windows of this
// process, the real client program, and stand-ins that are marked wrongly or ignore close requests.
#include <sys/stat.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>
#include "machine_fixture.h"
#include "running_client.h"

namespace fs = std::filesystem;

namespace {

class RunningClientTest : public MachineTest {
protected:
    void SetUp() override {
        setenv("WINHOST_DISPLAY", "headless", 1);
        MachineTest::SetUp();
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_APP) ++dispatched_;
            return DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = TEXT("MarkerTest");
        RegisterClassExW(&wc);
        dispatched_ = 0;
    }
    void TearDown() override {
        for (HWND h : windows_) DestroyWindow(h);
        for (HANDLE h : started_) {
            DWORD code = 0;
            if (GetExitCodeProcess(h, &code) && code == STILL_ACTIVE) TerminateProcess(h, 1);
            WaitForSingleObject(h, 10000);
            CloseHandle(h);
        }
        UnregisterClassW(TEXT("MarkerTest"), nullptr);
        MachineTest::TearDown();
    }

    HWND Window(HWND parent = nullptr) {
        HWND h = CreateWindowExW(0, TEXT("MarkerTest"), nullptr, parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent,
                                 nullptr, nullptr, nullptr);
        if (!parent) windows_.push_back(h);
        return h;
    }

    // Copies a program into the machine and starts it; the process handle is kept for the test.
    HANDLE Start(const char* program, const std::u16string& windowsPath, const std::u16string& args = u"") {
        std::string host = Host(windowsPath);
        fs::create_directories(fs::path(host).parent_path());
        fs::copy_file(program, host, fs::copy_options::overwrite_existing);
        chmod(host.c_str(), 0755);
        std::u16string line = u"\"" + windowsPath + u"\" " + args;
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
        CloseHandle(pi.hThread);
        started_.push_back(pi.hProcess);
        pids_[pi.hProcess] = pi.dwProcessId;
        return pi.hProcess;
    }

    static HWND WaitForMarkedClient() {
        for (int i = 0; i < 1000; ++i) {
            HWND main = FindWindowByMarker(ClientWindowMarker);
            if (main && FindClientChildWindow(ClientWindowMarker, ClientChildWindowMarker)) return main;
            Sleep(10);
        }
        return nullptr;
    }

    static bool Running(HANDLE process) {
        DWORD code = 0;
        return GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    }

    std::vector<HWND> windows_;
    std::vector<HANDLE> started_;
    std::map<HANDLE, DWORD> pids_;
    static int dispatched_;
};

int RunningClientTest::dispatched_ = 0;

const std::u16string kClientPath = u"C:\\Program Files\\Velkan\\velkan.exe";
// Once the client has ended, this process's own handle of it (its parent's) sees the end as soon as
// the child is reaped, a moment later.
constexpr DWORD kReaped = 5000;

TEST_F(RunningClientTest, OnlyAWindowWhoseMarkerHoldsItsOwnHandleIsFound) {
    enum Value { Own, Other, None };
    struct Case {
        Value top, child;
        bool topFound, childFound;
    };
    for (const Case& c : {Case{Own, Own, true, true}, Case{Own, None, true, false}, Case{Other, Own, false, false},
                          Case{None, Own, false, false}, Case{Own, Other, true, false}}) {
        HWND decoy = Window();
        HWND top = Window();
        HWND frame = Window(top);
        HWND inner = Window(frame);
        auto mark = [&](HWND h, LPCWSTR marker, Value v) {
            if (v != None) SetPropW(h, marker, v == Own ? h : decoy);
        };
        mark(top, ClientWindowMarker, c.top);
        mark(inner, ClientChildWindowMarker, c.child);
        SCOPED_TRACE(testing::Message() << "case " << c.top << "," << c.child);
        EXPECT_EQ(FindWindowByMarker(ClientWindowMarker), c.topFound ? top : nullptr);
        EXPECT_EQ(FindChildWindowByMarker(top, ClientChildWindowMarker), c.child == Own ? inner : nullptr);
        EXPECT_EQ(FindClientChildWindow(ClientWindowMarker, ClientChildWindowMarker), c.childFound ? inner : nullptr);
        // The markers are distinct: the main window's marker is not looked for on the children.
        EXPECT_EQ(FindChildWindowByMarker(top, ClientWindowMarker), nullptr);
        for (HWND h : windows_) DestroyWindow(h);
        windows_.clear();
    }
}

TEST_F(RunningClientTest, WithoutAWindowNothingIsPostedOrEnded) {
    EXPECT_FALSE(CloseClientWindows(nullptr, 50));
    EXPECT_FALSE(TerminateClientProcess(nullptr, 50));
    // A post to no window would have become a close message to this thread itself.
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(RunningClientTest, AnotherProcessWhoseMarkerHoldsAnotherHandleIsNotFound) {
    HANDLE mismarked = Start(STANDIN_PROGRAM, u"C:\\Tools\\velkan.exe", u"mismarked");
    ASSERT_NE(mismarked, nullptr);
    // Its window is there, marked wrongly.
    HWND window = nullptr;
    for (int i = 0; i < 1000 && !window; ++i) {
        window = FindWindowW(TEXT("StandInClient"), TEXT("stand-in"));
        if (!window || !GetPropW(window, ClientWindowMarker)) window = nullptr, Sleep(10);
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowByMarker(ClientWindowMarker), nullptr);
}

TEST_F(RunningClientTest, TheProcessNameMatchesExactlyWithItsCase) {
    HANDLE upper = Start(STANDIN_PROGRAM, u"C:\\A\\Velkan.exe", u"mismarked");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(FindProcessIdByName(TEXT("velkan.exe")), 0u);
    EXPECT_EQ(FindProcessIdByName(TEXT("Velkan.exe")), pids_[upper]);
    HANDLE lower = Start(STANDIN_PROGRAM, u"C:\\B\\velkan.exe", u"mismarked");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(FindProcessIdByName(TEXT("velkan.exe")), pids_[lower]);
    EXPECT_EQ(FindProcessIdByName(TEXT("velkan")), 0u);
}

TEST_F(RunningClientTest, ClosingPostsToTheMainWindowThenThePanelAndTheClientEnds) {
    HANDLE client = Start(VELKAN_PROGRAM, kClientPath);
    ASSERT_NE(client, nullptr);
    HWND main = WaitForMarkedClient();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(CloseClientWindows(main, 10000));
    EXPECT_EQ(WaitForSingleObject(client, kReaped), WAIT_OBJECT_0);
    EXPECT_EQ(FindWindowByMarker(ClientWindowMarker), nullptr);
    // The client's log, without the times in front: its start, then the two requests in order.
    std::istringstream log(ReadHostFile(Host(u"C:\\Program Files\\Velkan\\log\\client.log")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // lines end with CR LF
        lines.push_back(line.size() > 20 ? line.substr(20) : line);
    }
    std::vector<std::string> expected{"started without an entry code (arguments: )",
                                      "WM_CLOSE wParam 1 to the main window", "WM_CLOSE wParam 1 to the panel",
                                      "closing"};
    EXPECT_EQ(lines, expected);
}

TEST_F(RunningClientTest, TerminatingEndsTheMarkedClientAndNotAnotherProgramOfTheSameName) {
    // Started first, so a search by name alone would find it first.
    HANDLE other = Start(STANDIN_PROGRAM, u"C:\\Other\\velkan.exe", u"mismarked");
    ASSERT_NE(other, nullptr);
    HANDLE client = Start(VELKAN_PROGRAM, kClientPath);
    ASSERT_NE(client, nullptr);
    HWND main = WaitForMarkedClient();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(TerminateClientProcess(main, 10000));
    EXPECT_EQ(WaitForSingleObject(client, kReaped), WAIT_OBJECT_0);
    EXPECT_TRUE(Running(other));
    EXPECT_EQ(FindWindowByMarker(ClientWindowMarker), nullptr);
}

TEST_F(RunningClientTest, TheWaitIsBoundedForAClientThatIgnoresTheCloseAndKeepsThisThreadAnswering) {
    HANDLE stubborn = Start(STANDIN_PROGRAM, kClientPath, u"stubborn");
    ASSERT_NE(stubborn, nullptr);
    HWND main = WaitForMarkedClient();
    ASSERT_NE(main, nullptr);
    // A message for a window of this thread, waiting while the client is asked to close.
    HWND mine = Window();
    PostMessageW(mine, WM_APP, 0, 0);
    DWORD start = GetTickCount();
    EXPECT_FALSE(CloseClientWindows(main, 600));
    DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 600u);
    EXPECT_LT(elapsed, 5000u);
    EXPECT_EQ(dispatched_, 1);
    EXPECT_TRUE(Running(stubborn));
    // It still ends when it is terminated.
    EXPECT_TRUE(TerminateClientProcess(main, 10000));
    EXPECT_EQ(WaitForSingleObject(stubborn, kReaped), WAIT_OBJECT_0);
}

}  // namespace
