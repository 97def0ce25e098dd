#include "font_match_cache.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>
#include "winhost/host.h"

namespace winhost::gdi {
namespace {

constexpr const char* kHeader = "winhost font matches 1";

// The environment fontconfig reads: where its configuration and caches are, and the languages
// that order its answers.
const char* const kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                    "XDG_CONFIG_HOME", "XDG_CACHE_HOME",  "XDG_DATA_HOME",      "FC_LANG",
                                    "LANGUAGE",        "LC_ALL",          "LC_CTYPE",           "LANG"};

using Key = std::tuple<std::string, int, bool>;  // face name (UTF-8), weight, italic

struct Remembered {
    bool read = false;
    std::map<Key, FontMatch> matches;
};

// Never destroyed: a font set-up thread may still ask while the process exits.
std::mutex& Lock() {
    static auto& lock = *new std::mutex;
    return lock;
}

Remembered& State() {
    static auto& state = *new Remembered;
    return state;
}

std::string XdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/" + underHome : std::string();
}

std::vector<std::string> EnvironmentLines() {
    std::vector<std::string> lines;
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        lines.push_back(value ? std::string("env ") + name + "=" + value : std::string("unset ") + name);
    }
    return lines;
}

// A path as it is now: modification time, size and inode, or "-" when it is missing.
std::string PathState(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
           std::to_string(st.st_size) + " " + std::to_string(st.st_ino);
}

std::string Parent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Names and paths go in a line as one word: blanks, controls and '%' are written %XX, and the
// empty string is "-" (a name that is "-" itself is written %2d).
std::string Escape(const std::string& text) {
    if (text.empty()) return "-";
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c <= ' ' || c == '%' || c == 0x7f || (c == '-' && text.size() == 1))
            out += '%', out += digits[c >> 4], out += digits[c & 15];
        else
            out += static_cast<char>(c);
    }
    return out;
}

bool Unescape(const std::string& word, std::string& out) {
    out.clear();
    if (word == "-") return true;
    auto value = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        if (i + 2 >= word.size()) return false;
        int high = value(word[i + 1]), low = value(word[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Reads the cache file; its matches count only when every line before them still holds.
std::map<Key, FontMatch> ReadValid(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line != kHeader) return {};
    if (!std::getline(in, line) || line != "version " + std::to_string(FcGetVersion())) return {};
    for (const std::string& expected : EnvironmentLines())
        if (!std::getline(in, line) || line != expected) return {};
    std::map<Key, FontMatch> matches;
    bool ended = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "path") {
            // path <path> <state>: the state is the rest of the line.
            std::string escapedPath, path;
            fields >> escapedPath;
            if (!Unescape(escapedPath, path) || path.empty()) return {};
            std::string state;
            std::getline(fields, state);
            if (state.empty() || state.substr(1) != PathState(path)) return {};
        } else if (kind == "match") {
            std::string escapedFace, face, escapedFile;
            int weight = 0, italic = 0;
            FontMatch match;
            if (!(fields >> escapedFace >> weight >> italic >> escapedFile >> match.index >> match.weight >> match.slant) ||
                !Unescape(escapedFace, face) || !Unescape(escapedFile, match.file) || match.file.empty())
                return {};
            matches[Key{face, weight, italic != 0}] = match;
        } else if (kind == "end") {
            ended = true;
            break;
        } else {
            return {};
        }
    }
    // A file cut short by a full disk or a crash is not taken for a whole one.
    return ended ? matches : std::map<Key, FontMatch>{};
}

void AddFcList(FcStrList* list, std::set<std::string>& paths) {
    if (!list) return;
    while (FcChar8* s = FcStrListNext(list)) paths.insert(reinterpret_cast<const char*>(s));
    FcStrListDone(list);
}

// Everything the answers of the current configuration depend on.
std::set<std::string> WatchedPaths(const std::map<Key, FontMatch>& matches) {
    std::set<std::string> paths;
    AddFcList(FcConfigGetConfigFiles(nullptr), paths);
    AddFcList(FcConfigGetFontDirs(nullptr), paths);
    AddFcList(FcConfigGetCacheDirs(nullptr), paths);
    // The user's places, which fontconfig reads when they exist.
    std::string config = XdgFolder("XDG_CONFIG_HOME", ".config"), data = XdgFolder("XDG_DATA_HOME", ".local/share");
    const char* home = std::getenv("HOME");
    if (!config.empty()) paths.insert({config + "/fontconfig/fonts.conf", config + "/fontconfig/conf.d"});
    if (!data.empty()) paths.insert(data + "/fonts");
    if (home && home[0] == '/')
        paths.insert({std::string(home) + "/.fonts", std::string(home) + "/.fonts.conf", std::string(home) + "/.fonts.conf.d"});
    for (auto& [key, match] : matches) paths.insert(match.file);
    // A file or folder that appears shows in the folder above it; a missing one's nearest
    // existing folder is watched for the same reason.
    std::set<std::string> all;
    for (const std::string& path : paths) {
        if (path.empty() || path[0] != '/') continue;
        all.insert(path);
        std::string up = Parent(path);
        all.insert(up);
        while (up != "/" && PathState(up) == "-") all.insert(up = Parent(up));
    }
    return all;
}

void Write(const std::string& file, const std::map<Key, FontMatch>& matches) {
    // The folder first: making it changes the folder above, which may be watched.
    std::string folder = Parent(file), temporary = file + "." + std::to_string(getpid()) + ".tmp";
    mkdir(Parent(folder).c_str(), 0700);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    std::string text = std::string(kHeader) + "\nversion " + std::to_string(FcGetVersion()) + "\n";
    for (const std::string& line : EnvironmentLines()) {
        if (line.find('\n') != std::string::npos) return;
        text += line + "\n";
    }
    for (const std::string& path : WatchedPaths(matches)) text += "path " + Escape(path) + " " + PathState(path) + "\n";
    for (auto& [key, match] : matches)
        text += "match " + Escape(std::get<0>(key)) + " " + std::to_string(std::get<1>(key)) + " " +
                (std::get<2>(key) ? "1 " : "0 ") + Escape(match.file) + " " + std::to_string(match.index) + " " +
                std::to_string(match.weight) + " " + std::to_string(match.slant) + "\n";
    text += "end\n";
    // Written beside and renamed over, so a reader sees the old file or the new one, never half.
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!(out << text) || !out.flush()) {
            out.close();
            unlink(temporary.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) unlink(temporary.c_str());
}

void ReadOnce() {
    Remembered& state = State();
    if (state.read) return;
    state.read = true;
    std::string file = FontMatchCachePath();
    if (!file.empty()) state.matches = ReadValid(file);
}

}  // namespace

std::string FontMatchCachePath() {
    std::string folder = XdgFolder("XDG_CACHE_HOME", ".cache");
    return folder.empty() ? std::string() : folder + "/winhost/font-matches";
}

std::optional<FontMatch> RememberedFontMatch(const std::u16string& faceName, int weight, bool italic) {
    std::lock_guard lock(Lock());
    ReadOnce();
    auto& matches = State().matches;
    auto it = matches.find(Key{Utf16ToUtf8(faceName), weight, italic});
    if (it == matches.end()) return std::nullopt;
    return it->second;
}

void RememberFontMatch(const std::u16string& faceName, int weight, bool italic, const FontMatch& match) {
    std::lock_guard lock(Lock());
    ReadOnce();
    auto& matches = State().matches;
    matches[Key{Utf16ToUtf8(faceName), weight, italic}] = match;
    std::string file = FontMatchCachePath();
    if (!file.empty()) Write(file, matches);
}

void ForgetRememberedFontMatches() {
    std::lock_guard lock(Lock());
    State() = Remembered{};
}

}  // namespace winhost::gdi
