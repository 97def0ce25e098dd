#include "running_client_prompt.h"

#include "package_manifest.h"
#include "common_dlg.h"
#include "statistics.h"
#include "running_client.h"

namespace {

constexpr const WCHAR* kRunningClientPrompt = TEXT("安装程序检测到Velkan正在运行\n是否关闭程序继续安装？");
// Long enough for the client to save its state; the box's thread keeps answering meanwhile.
constexpr DWORD kClientEndWaitMs = 10000;
constexpr int kContinueAnswer = 6;

// The marked main window, or null when no client runs; `answer` is the prompt's answer.
HWND AskAboutRunningClient(int& answer) {
    HWND main = FindWindowByMarker(ClientWindowMarker);
    if (!main) return nullptr;
    answer = ShowCommonBox(kRunningClientPrompt, CCommonDlg::kQuestion, ::GetActiveWindow());
    return main;
}

}  // namespace

bool CloseRunningClient() {
    int answer = 0;
    HWND main = AskAboutRunningClient(answer);
    if (!main) return false;
    if (answer != kContinueAnswer) {
        ReportInstallEvent(g_manifest->statCancelInstall);
        return true;
    }
    // A client that does not end in time keeps its files; the install goes on and lists them.
    CloseClientWindows(main, kClientEndWaitMs);
    return false;
}

bool TerminateRunningClient() {
    int answer = 0;
    HWND main = AskAboutRunningClient(answer);
    if (!main) return false;
    if (answer != kContinueAnswer) return true;
    // The process behind the marked window, not whichever program happens to share its file name.
    TerminateClientProcess(main, kClientEndWaitMs);
    return false;
}
