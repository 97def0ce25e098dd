// Another process of the same machine sees this process's windows and posts to them.
#include <sys/wait.h>
#include <unistd.h>
#include "user_fixture.h"

TEST_F(WindowTest, AnotherProcessSeesPropertiesAndPostsMessages) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child owns a window and ends with the number posted to it.
        HWND w = CreateWindowExW(0, TEXT("Recorder"), TEXT("Child window"), WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
        SetPropW(w, TEXT("Marker"), reinterpret_cast<HANDLE>(77));
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0))
            if (m.message == WM_APP) _exit(static_cast<int>(m.wParam));
        _exit(1);
    }
    HWND found = nullptr;
    // The child's window appears once it has started; a bounded wait, not a timing check.
    for (int i = 0; i < 500 && !found; ++i) {
        found = FindWindowW(TEXT("Recorder"), TEXT("Child window"));
        if (!found) Sleep(10);
    }
    ASSERT_NE(found, nullptr);
    while (!GetPropW(found, TEXT("marker"))) Sleep(10);
    EXPECT_EQ(GetPropW(found, TEXT("marker")), reinterpret_cast<HANDLE>(77));
    EXPECT_TRUE(IsWindow(found));
    DWORD pid = 0;
    GetWindowThreadProcessId(found, &pid);
    EXPECT_EQ(pid, static_cast<DWORD>(child));
    bool enumerated = false;
    EnumWindows([](HWND h, LPARAM p) -> BOOL {
        if (h == *reinterpret_cast<HWND*>(p)) *reinterpret_cast<HWND*>(p) = nullptr;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    enumerated = found == nullptr;
    EXPECT_TRUE(enumerated);
    found = FindWindowW(TEXT("Recorder"), TEXT("Child window"));
    EXPECT_TRUE(PostMessageW(found, WM_APP, 42, 0));
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
}
