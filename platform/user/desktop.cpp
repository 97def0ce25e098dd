// The machine's desktop shared between processes. Each process keeps a table of its top-level
// windows (handle, thread, visibility, class, title, properties) in the machine's run folder and a
// fifo there as its inbox; other processes of the same machine folder read the tables (EnumWindows,
// FindWindowW, GetPropW) and write posted messages into the inbox, which a thread of the receiving
// process moves into the right window's queue. Window handles carry their process id, so a handle
// names its process.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include "user_internal.h"
#include "winhost/host.h"

namespace winhost::user {
namespace {

constexpr ULONG_PTR kPidShift = 20;

struct Record {
    uint64_t hwnd;
    uint32_t message;
    uint32_t reserved;
    uint64_t wParam;
    int64_t lParam;
};

std::string DesktopFolder() {
    std::string dir = RunFolder() + "/desktop";
    mkdir(dir.c_str(), 0777);
    return dir;
}

std::string Hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) out += d[c >> 4], out += d[c & 15];
    return out.empty() ? "-" : out;
}

std::string Unhex(const std::string& s) {
    if (s == "-") return {};
    std::string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) out += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
    return out;
}

bool Alive(DWORD pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

DWORD PidOf(HWND h) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(h) >> kPidShift); }

void InboxLoop(std::string path) {
    int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) return;
    Record r;
    for (;;) {
        ssize_t n = read(fd, &r, sizeof r);
        if (n != static_cast<ssize_t>(sizeof r)) {
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            continue;
        }
        HWND h = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(r.hwnd));
        if (auto w = FindWindowRecord(h)) {
            POINT pt{};
            GetCursorPos(&pt);
            PostToQueue(*w->queue, MSG{h, r.message, static_cast<WPARAM>(r.wParam), static_cast<LPARAM>(r.lParam),
                                       static_cast<DWORD>(Now()), pt});
        }
    }
    close(fd);
}

void EnsureInbox() {
    static std::mutex m;
    static pid_t startedFor = 0;
    std::lock_guard lock(m);
    pid_t pid = getpid();
    if (startedFor == pid) return;
    startedFor = pid;
    std::string path = DesktopFolder() + "/" + std::to_string(pid) + ".inbox";
    unlink(path.c_str());
    if (mkfifo(path.c_str(), 0666) != 0) return;
    std::thread(InboxLoop, path).detach();
}

std::vector<RemoteWindow> ReadTable(const std::string& file, DWORD pid) {
    std::vector<RemoteWindow> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string handle, visible, cls, title, prop;
        DWORD tid;
        if (!(ls >> handle >> tid >> visible >> cls >> title)) continue;
        RemoteWindow w;
        w.handle = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::stoull(handle, nullptr, 16)));
        w.pid = pid;
        w.visible = visible == "1";
        w.cls = Utf8ToUtf16(Unhex(cls));
        w.title = Utf8ToUtf16(Unhex(title));
        while (ls >> prop) {
            auto colon = prop.find(':');
            if (colon == std::string::npos) continue;
            w.props.emplace_back(Utf8ToUtf16(Unhex(prop.substr(0, colon))),
                                 reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::stoull(prop.substr(colon + 1), nullptr, 16))));
        }
        out.push_back(std::move(w));
    }
    return out;
}

std::vector<RemoteWindow> WindowsOf(DWORD pid) {
    if (!Alive(pid)) return {};
    return ReadTable(DesktopFolder() + "/" + std::to_string(pid) + ".windows", pid);
}

}  // namespace

HWND NewWindowHandle() {
    static std::atomic<ULONG_PTR> counter{0};
    ULONG_PTR pid = static_cast<ULONG_PTR>(getpid()) & 0x3FFFFF;
    return reinterpret_cast<HWND>((pid << kPidShift) | ((++counter) & 0xFFFFF));
}

bool IsRemoteHandle(HWND hwnd) {
    DWORD pid = PidOf(hwnd);
    return pid != 0 && pid != static_cast<DWORD>(getpid());
}

void PublishWindows() {
    EnsureInbox();
    std::ostringstream out;
    {
        std::lock_guard lock(TreeLock());
        for (HWND h : TopLevelWindows()) {
            auto w = FindWindowRecord(h);
            if (!w) continue;
            out << std::hex << reinterpret_cast<ULONG_PTR>(h) << std::dec << ' ' << w->threadId << ' '
                << ((w->style & WS_VISIBLE) ? 1 : 0) << ' ' << Hex(Utf16ToUtf8(w->cls->name)) << ' '
                << Hex(Utf16ToUtf8(w->text));
            for (auto& [name, value] : w->props)
                out << ' ' << Hex(Utf16ToUtf8(name)) << ':' << std::hex << reinterpret_cast<ULONG_PTR>(value) << std::dec;
            out << '\n';
        }
    }
    std::string dir = DesktopFolder();
    std::string file = dir + "/" + std::to_string(getpid()) + ".windows";
    std::string tmp = file + ".tmp";
    {
        std::ofstream f(tmp, std::ios::trunc);
        f << out.str();
    }
    std::rename(tmp.c_str(), file.c_str());
}

std::vector<RemoteWindow> RemoteWindows() {
    std::vector<RemoteWindow> all;
    DIR* d = opendir(DesktopFolder().c_str());
    if (!d) return all;
    DWORD self = static_cast<DWORD>(getpid());
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        auto dot = name.find(".windows");
        if (dot == std::string::npos || dot + 8 != name.size()) continue;
        DWORD pid = static_cast<DWORD>(std::strtoul(name.c_str(), nullptr, 10));
        if (pid == 0 || pid == self) continue;
        auto list = WindowsOf(pid);
        all.insert(all.end(), list.begin(), list.end());
    }
    closedir(d);
    return all;
}

bool RemoteIsWindow(HWND hwnd) {
    for (auto& w : WindowsOf(PidOf(hwnd)))
        if (w.handle == hwnd) return true;
    return false;
}

HANDLE RemoteGetProp(HWND hwnd, std::u16string_view name) {
    for (auto& w : WindowsOf(PidOf(hwnd)))
        if (w.handle == hwnd)
            for (auto& [n, v] : w.props)
                if (EqualsNoCase(n, name)) return v;
    return nullptr;
}

int RemoteGetText(HWND hwnd, LPWSTR text, int max) {
    for (auto& w : WindowsOf(PidOf(hwnd)))
        if (w.handle == hwnd) {
            int n = std::min<int>(static_cast<int>(w.title.size()), max - 1);
            std::copy_n(w.title.data(), n, text);
            text[n] = 0;
            return n;
        }
    return 0;
}

DWORD RemoteThreadProcess(HWND hwnd, LPDWORD pid) {
    DWORD p = PidOf(hwnd);
    std::ifstream in(DesktopFolder() + "/" + std::to_string(p) + ".windows");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string handle;
        DWORD tid;
        if (ls >> handle >> tid && std::stoull(handle, nullptr, 16) == reinterpret_cast<ULONG_PTR>(hwnd)) {
            if (pid) *pid = p;
            return tid;
        }
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

bool RemotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!RemoteIsWindow(hwnd)) return false;
    std::string path = DesktopFolder() + "/" + std::to_string(PidOf(hwnd)) + ".inbox";
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    Record r{reinterpret_cast<ULONG_PTR>(hwnd), message, 0, wParam, static_cast<int64_t>(lParam)};
    bool ok = write(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    close(fd);
    return ok;
}

}  // namespace winhost::user
