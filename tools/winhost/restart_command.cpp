// winhost restart: what a restart of the machine does to it. The file operations recorded in
// PendingFileRenameOperations are carried out in their order (a deletion for an empty target; a
// rename that finds its target taken only when the target was recorded with "!"), the value is
// cleared, and the run state of processes is forgotten. Host processes that still run are not
// touched; they are only no longer listed as the machine's programs.
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>
#include "commands.h"
#include "win32.h"
#include "winhost/host.h"

namespace {

const char16_t* const kSessionManagerKey = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char16_t* const kPendingValue = u"PendingFileRenameOperations";

struct PendingMove {
    std::u16string source;
    std::u16string target;  // empty: delete the source
    bool replace = false;
};

std::vector<PendingMove> ReadPendingMoves(HKEY key) {
    std::vector<PendingMove> moves;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, kPendingValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ)
        return moves;
    std::u16string data(size / sizeof(WCHAR), u'\0');
    if (RegQueryValueExW(key, kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return moves;
    data.resize(size / sizeof(WCHAR));
    std::vector<std::u16string> strings;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find(u'\0', start);
        if (end == std::u16string::npos) end = data.size();
        strings.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    // Pairs until the list's closing empty string (a source is never empty).
    for (size_t i = 0; i + 1 < strings.size() && !strings[i].empty(); i += 2) {
        PendingMove move{strings[i], strings[i + 1], false};
        if (!move.target.empty() && move.target[0] == u'!') {
            move.replace = true;
            move.target.erase(0, 1);
        }
        moves.push_back(move);
    }
    return moves;
}

// "\??\C:\path" names C:\path.
std::u16string WithoutNtPrefix(const std::u16string& path) {
    return path.rfind(u"\\??\\", 0) == 0 ? path.substr(4) : path;
}

bool Carry(const PendingMove& move) {
    std::string source, target;
    if (winhost::ResolvePath(WithoutNtPrefix(move.source), source) != ERROR_SUCCESS) return false;
    struct stat st;
    if (lstat(source.c_str(), &st) != 0) return false;
    if (move.target.empty()) {
        // At restart nothing holds the file open, and read-only does not stop the system.
        return (S_ISDIR(st.st_mode) ? rmdir(source.c_str()) : unlink(source.c_str())) == 0;
    }
    if (winhost::ResolvePath(WithoutNtPrefix(move.target), target) != ERROR_SUCCESS) return false;
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0 && (!move.replace || S_ISDIR(existing.st_mode))) return false;
    return rename(source.c_str(), target.c_str()) == 0;
}

size_t ForgetProcesses() {
    std::string folder = winhost::RunFolder() + "/processes";
    size_t count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
            if (unlink((folder + "/" + e->d_name).c_str()) == 0 && e->d_name[0] != '.') ++count;
        }
        closedir(dir);
    }
    return count;
}

int Run(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: winhost restart\n");
        return 2;
    }
    int lock = open((winhost::RunFolder() + "/pending-moves.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    int status = 0;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        for (const PendingMove& move : ReadPendingMoves(key)) {
            bool done = Carry(move);
            std::string from = winhost::Utf16ToUtf8(WithoutNtPrefix(move.source));
            if (move.target.empty()) {
                std::printf("%s %s\n", done ? "deleted" : "could not delete", from.c_str());
            } else {
                std::printf("%s %s -> %s\n", done ? "moved" : "could not move", from.c_str(),
                            winhost::Utf16ToUtf8(WithoutNtPrefix(move.target)).c_str());
            }
        }
        LSTATUS rc = RegDeleteValueW(key, kPendingValue);
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
            std::fprintf(stderr, "winhost restart: cannot clear %s (error %d)\n",
                         winhost::Utf16ToUtf8(kPendingValue).c_str(), static_cast<int>(rc));
            status = 1;
        }
        RegCloseKey(key);
    }
    if (lock >= 0) close(lock);
    size_t forgotten = ForgetProcesses();
    std::printf("restarted: %zu process record%s cleared\n", forgotten, forgotten == 1 ? "" : "s");
    return status;
}

WinhostCommandRegistration registration({"restart", "restart           carry out the moves delayed until restart and clear the run state of processes", Run});

}  // namespace
