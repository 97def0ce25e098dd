#include "ui_fixture.h"

#include <filesystem>
#include <mutex>
#include <thread>
#include "install_session.h"
#include "client_launch.h"
#include "install_result.h"
#include "framework.h"
#include "installer_exit.h"
#include "winhost/user_test.h"

namespace test = winhost::user::test;

namespace {

std::mutex g_recordLock;
std::vector<UINT> g_endCodes;
std::vector<std::u16string> g_launched;

// The end of the process as a test sees it: recorded, and the thread's modal loops unwound.
void RecordEnd(UINT code) {
    {
        std::lock_guard hold(g_recordLock);
        g_endCodes.push_back(code);
    }
    ::PostQuitMessage(static_cast<int>(code));
}

void RecordLaunch(const WCHAR* fileName) {
    std::lock_guard hold(g_recordLock);
    g_launched.emplace_back(fileName);
}

struct SizedWindow {
    int width, height;
    HWND found;
};

BOOL CALLBACK MatchSize(HWND window, LPARAM param) {
    auto* wanted = reinterpret_cast<SizedWindow*>(param);
    RECT rect{};
    if (::IsWindowVisible(window) && ::GetWindowRect(window, &rect) && rect.right - rect.left == wanted->width &&
        rect.bottom - rect.top == wanted->height) {
        wanted->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

UiThread::UiThread(std::function<int()> body) {
    result_ = std::async(std::launch::async, [this, body] {
        id_ = ::GetCurrentThreadId();
        return body();
    });
    while (!id_.load()) std::this_thread::yield();
}

// A case that failed half-way leaves its window up: the quit message unwinds its modal loops.
UiThread::~UiThread() {
    if (!result_.valid()) return;
    if (result_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        ::PostThreadMessageW(id_.load(), WM_QUIT, 0, 0);
    result_.wait();
}

bool UiThread::FinishedWithin(DWORD ms) {
    return result_.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

int UiThread::Result() { return result_.get(); }

void UiTest::SetUp() {
    MachineTest::SetUp();
    test::Reset();
    test::UseFakeClock(true);
    fw::g_module.Init(nullptr);
    g_uiManifest = kUiTestManifest;
    g_manifest = &g_uiManifest;
    InstallSession::Initialize();
    ResetInstallResult();
    ::SetCurrentDirectoryW(TEXT("C:\\"));
    {
        std::lock_guard hold(g_recordLock);
        g_endCodes.clear();
        g_launched.clear();
    }
    SetInstallerEnder(RecordEnd);
    SetClientLauncher(RecordLaunch);
}

void UiTest::TearDown() {
    SetInstallerEnder(nullptr);
    SetClientLauncher(nullptr);
    fw::g_module.Term();
    test::Reset();
    MachineTest::TearDown();
}

HWND UiTest::FindWindowOf(DWORD thread, int width, int height) {
    SizedWindow wanted{width, height, nullptr};
    ::EnumThreadWindows(thread, MatchSize, reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

HWND UiTest::WaitForWindow(DWORD thread, int width, int height, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 5) {
        if (HWND window = FindWindowOf(thread, width, height)) return window;
        ::Sleep(5);
    }
    return nullptr;
}

void UiTest::ClickIn(HWND window, int x, int y) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    test::Click(rect.left + x, rect.top + y);
}

std::u16string UiTest::TextOf(HWND window) {
    WCHAR text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return std::u16string(text);
}

void UiTest::KeepShot(HWND window, const std::string& name) {
    std::filesystem::create_directories(UI_SHOTS_DIR);
    test::WriteScreenshot(std::string(UI_SHOTS_DIR) + "/" + name + ".png", window);
}

std::string UiTest::ReporterLog() const { return ReadHostFile(root_ + "/drive_c/recorder.log"); }

std::vector<UINT> UiTest::EndCodes() {
    std::lock_guard hold(g_recordLock);
    return g_endCodes;
}

std::vector<std::u16string> UiTest::Launched() {
    std::lock_guard hold(g_recordLock);
    return g_launched;
}
