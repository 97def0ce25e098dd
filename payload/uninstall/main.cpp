// Uninstall.exe, the client's uninstaller. It reads the uninstall record beside it and removes
// what the install made: the client's links, its registration and the install folder. "-s" runs
// it quietly: no window, the result in the exit code and the install log.
#include <cstdio>
#include "engine/install_log.h"
#include "engine/running_client.h"
#include "removal.h"
#include "uninstall_record.h"

namespace {

enum UninstallExitCode {
    kExitRemoved = 0,       // everything is gone (the uninstaller itself at the next restart)
    kExitRefused = 1,       // nothing was changed: no usable record, or a folder that is no install
    kExitLeftBusy = 3,      // removed, but busy files stay until the next restart (see the log)
};

void Log(const char* line, const WCHAR* text = nullptr, long code = -1) {
    FILE* log = OpenInstallLog(INSTALL_LOG_PATH, "a");
    if (!log) return;
    std::fputs(line, log);
    if (text) WriteLogText(log, text);
    if (code >= 0) std::fprintf(log, "   %ld", code);
    std::fputs("\n", log);
    std::fclose(log);
}

int Refuse(bool quiet, const char* why) {
    if (FILE* log = OpenInstallLog(INSTALL_LOG_PATH, "a")) {
        std::fprintf(log, "uninstall refused: %s\n", why);
        std::fclose(log);
    }
    if (quiet) std::fprintf(stderr, "Uninstall: %s; nothing was removed.\n", why);
    return kExitRefused;
}

// The folder of this program, without a trailing separator.
WideString OwnFolder(WideString& self) {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    self = path;
    size_t slash = self.find_last_of(TEXT("\\/"));
    return slash == WideString::npos ? WideString() : self.substr(0, slash);
}

// An install folder is never a drive root nor the Windows folder, whatever a record says.
bool IsRemovableFolder(const WideString& folder) {
    if (folder.size() <= 3) return false;
    WCHAR windows[MAX_PATH];
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return true;
    WideString system(windows, n);
    return !(folder.size() >= system.size() && lstrcmpiW(folder.substr(0, system.size()).c_str(), system.c_str()) == 0 &&
             (folder.size() == system.size() || folder[system.size()] == u'\\'));
}

constexpr DWORD kClientCloseWait = 10000;
constexpr DWORD kClientEndWait = 5000;

// A running client holds its files: it is asked to close as the installer asks it, and ended when
// it does not (the process that owns its marked window, nothing else).
void CloseRunningClient() {
    HWND client = FindWindowByMarker(ClientWindowMarker);
    if (!client) return;
    if (CloseClientWindows(client, kClientCloseWait)) return;
    Log("uninstall: the client did not close; ending it");
    TerminateClientProcess(client, kClientEndWait);
}

bool IsQuietSwitch(const WCHAR* arg) { return lstrcmpiW(arg, TEXT("-s")) == 0 || lstrcmpiW(arg, TEXT("/s")) == 0; }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    bool quiet = false;
    for (int i = 1; i < __argc; ++i) quiet = quiet || IsQuietSwitch(__wargv[i]);

    WideString self;
    const WideString folder = OwnFolder(self);
    if (folder.empty() || !IsRemovableFolder(folder)) return Refuse(quiet, "the uninstaller is not in an install folder");
    UninstallRecord record;
    switch (ReadUninstallRecord(folder.c_str(), record)) {
    case RecordStatus::Read: break;
    case RecordStatus::Missing: return Refuse(quiet, "the install folder has no uninstall record");
    case RecordStatus::Unreadable: return Refuse(quiet, "the uninstall record cannot be read");
    case RecordStatus::NotPlain: return Refuse(quiet, "the uninstall record names something outside the install");
    }
    if (!quiet) {
        std::fprintf(stderr, "Uninstall: the interactive uninstaller is not available in this build; use -s.\n");
        return kExitRefused;
    }

    Log("uninstall ", folder.c_str());
    CloseRunningClient();
    RunRecordCommands(folder.c_str(), record);
    RemoveLinks(folder.c_str(), record);
    RemoveRegistration(folder.c_str(), record);
    RemovalReport report;
    RemoveInstallFolder(folder.c_str(), self.c_str(), report);
    for (const RemovalReport::Item& item : report.left) Log("uninstall left until restart: ", item.path.c_str(), static_cast<long>(item.error));
    if (!report.left.empty()) {
        std::fprintf(stderr, "Uninstall: %zu file(s) are in use and will be removed at the next restart (see the install log).\n",
                     report.left.size());
        return kExitLeftBusy;
    }
    Log("uninstall done");
    return kExitRemoved;
}
