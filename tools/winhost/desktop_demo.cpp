// desktop_demo.exe: shows what the layer draws for the install pages, for screenshots and for
// trying `winhost` by hand: a window with a folder field, a second window minimised to the taskbar,
// and the folder browser owned by the first. The picked folder goes into the field and is printed;
// the program ends when the first window is closed (or after /quit-after MS).
#include <cstdio>
#include <cstdlib>
#include <string>
#include "win32.h"
#include "wide_string.h"
#include "winhost/host.h"

namespace {

HWND g_field = nullptr;

LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_APP: {
            // The browser runs modally here, as the custom page runs it.
            WCHAR name[MAX_PATH] = {};
            BROWSEINFOW info{};
            info.hwndOwner = hwnd;
            info.pszDisplayName = name;
            info.lpszTitle = TEXT("选择安装目录");
            info.ulFlags = BIF_RETURNONLYFSDIRS;
            PIDLIST_ABSOLUTE picked = SHBrowseForFolderW(&info);
            WCHAR path[MAX_PATH] = {};
            if (picked && SHGetPathFromIDListW(picked, path)) SetWindowTextW(g_field, path);
            CoTaskMemFree(picked);
            WideString text(path);
            std::printf("picked: %s\n", winhost::Utf16ToUtf8(text).c_str());
            std::fflush(stdout);
            return 0;
        }
        case WM_TIMER:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PageProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = TEXT("DemoPage");
    RegisterClassExW(&wc);
    HWND other = CreateWindowExW(0, TEXT("DemoPage"), TEXT("Velkan网游加速器"), WS_POPUP | WS_VISIBLE, 100, 100, 300,
                                 200, nullptr, nullptr, instance, nullptr);
    ShowWindow(other, SW_MINIMIZE);
    HWND page = CreateWindowExW(0, TEXT("DemoPage"), TEXT("Velkan 安装"), WS_POPUP | WS_VISIBLE, 685, 340, 550, 400,
                                nullptr, nullptr, instance, nullptr);
    g_field = CreateWindowExW(0, TEXT("Edit"), TEXT("C:\\Program Files (x86)\\velkan_kdrn"),
                              WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20, 400, 24, page, nullptr, instance, nullptr);
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; i + 1 < argc; ++i)
        if (WideString(argv[i]) == TEXT("/quit-after")) SetTimer(page, 1, static_cast<UINT>(std::atoi(winhost::Utf16ToUtf8(argv[i + 1]).c_str())), nullptr);
    SetActiveWindow(page);
    PostMessageW(page, WM_APP, 0, 0);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
