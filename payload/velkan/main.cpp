// velkan.exe, the accelerator client. On start it notes in its log folder that it started and
// with which entry code: the links start it with -e=N (1 desktop, 4 start menu, 5 Quick Launch
// and taskbar), the installer with none. It then shows its main window, with a panel inside a
// frame, and runs until it is asked to close.
//
// The installer finds a running client by two window properties whose value is the window's own
// handle: one on the main window and one on the panel. It asks the client to close by posting
// WM_CLOSE with wParam 1 to both; the client notes every close request in its log and ends shortly
// after the first such one, so that the request to the panel is still taken. A close request with
// another wParam (the user's) is only noted.
#include <cstdio>
#include <string>
#include "win32.h"
#include "wide_string.h"

namespace {

const WCHAR kMainMarker[] = TEXT("{625922BE-A44B-40a8-B944-805C674807A5}");
const WCHAR kPanelMarker[] = TEXT("{FEB89833-9EB9-4240-9647-A0FA64524977}");
const WCHAR kMainClass[] = TEXT("VelkanMainWindow");
const WCHAR kPanelClass[] = TEXT("VelkanPanel");

constexpr UINT_PTR kExitTimer = 1;
constexpr UINT kExitDelay = 200;  // ms between the first close request and the end
constexpr UINT_PTR kFileTimer = 2;
constexpr UINT kFileCheck = 500;  // ms between checks that the program is still installed

WideString g_logPath;
WideString g_programPath;
HWND g_main = nullptr;
bool g_closing = false;

WideString ProgramPath() {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return WideString(path, n < MAX_PATH ? n : 0);
}

// Appends one line, with the time in front, to the client's log.
void LogLine(const char* text) {
    FILE* log = _wfsopen(g_logPath.c_str(), TEXT("a"), _SH_DENYNO);
    if (!log) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::fprintf(log, "%04u-%02u-%02u %02u:%02u:%02u %s\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond, text);
    std::fclose(log);
}

void CloseRequested(HWND hwnd, WPARAM wParam) {
    char line[96];
    std::snprintf(line, sizeof line, "WM_CLOSE wParam %lu to the %s", static_cast<unsigned long>(wParam),
                  hwnd == g_main ? "main window" : "panel");
    LogLine(line);
    if (wParam != 1 || g_closing) return;
    g_closing = true;
    SetTimer(g_main, kExitTimer, kExitDelay, nullptr);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        CloseRequested(hwnd, wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            CloseRequested(hwnd, wParam);
            return 0;
        case WM_TIMER:
            if (wParam == kExitTimer) {
                LogLine("closing");
                PostQuitMessage(0);
            } else if (wParam == kFileTimer && GetFileAttributesW(g_programPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
                // The client's files were removed under it (uninstalled, or the machine is gone).
                PostQuitMessage(0);
            }
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool CreateWindows(HINSTANCE instance, int show) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kMainClass;
    if (!RegisterClassExW(&wc)) return false;
    wc.lpfnWndProc = PanelProc;
    wc.lpszClassName = kPanelClass;
    if (!RegisterClassExW(&wc)) return false;
    g_main = CreateWindowExW(0, kMainClass, TEXT("Velkan"), WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 360, 240, nullptr,
                             nullptr, instance, nullptr);
    if (!g_main) return false;
    HWND frame = CreateWindowExW(0, kPanelClass, nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 340, 220, g_main, nullptr,
                                 instance, nullptr);
    HWND panel = frame ? CreateWindowExW(0, kPanelClass, nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 320, 200, frame, nullptr,
                                         instance, nullptr)
                       : nullptr;
    if (!panel) return false;
    SetPropW(g_main, kMainMarker, g_main);
    SetPropW(panel, kPanelMarker, panel);
    SetTimer(g_main, kFileTimer, kFileCheck, nullptr);
    ShowWindow(g_main, show);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
    g_programPath = ProgramPath();
    WideString logFolder = g_programPath.substr(0, g_programPath.rfind(TEXT('\\'))) + TEXT("\\log");
    CreateDirectoryW(logFolder.c_str(), nullptr);
    g_logPath = logFolder + TEXT("\\client.log");
    int size = WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, nullptr, 0, nullptr, nullptr);
    std::string args(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, args.data(), size, nullptr, nullptr);
    int entryCode = 0;
    for (int i = 1; i < __argc; ++i) {
        const WCHAR* a = __wargv[i];
        if (a[0] == u'-' && a[1] == u'e' && a[2] == u'=') entryCode = _wtoi(a + 3);
    }
    std::string line = "started";
    line += entryCode ? " with entry code " + std::to_string(entryCode) : std::string(" without an entry code");
    line += " (arguments: " + args + ")";
    FILE* probe = _wfsopen(g_logPath.c_str(), TEXT("a"), _SH_DENYNO);
    if (!probe) return 1;
    std::fclose(probe);
    LogLine(line.c_str());

    if (!CreateWindows(instance, show == SW_HIDE ? SW_SHOWNORMAL : show)) return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
