// Environment variables as a Windows program sees them (the host's own where they hold a Windows
// value, the machine's otherwise), the command line and its parsing, debugger output and clocks.
#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "kernel_internal.h"

extern char** environ;

namespace winhost {
namespace {

// The variables every Windows machine defines, for this machine and this program's bitness.
std::vector<std::pair<std::u16string, std::u16string>> MachineVariables() {
    const MachineConfig& m = Machine();
    std::u16string user = Utf8ToUtf16(m.userName);
    std::u16string profile = u"C:\\Users\\" + user;
    bool x64 = m.architecture == "x64";
    bool wow = x64 && ProcessIs32Bit();
    std::vector<std::pair<std::u16string, std::u16string>> v = {
        {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
        {u"APPDATA", profile + u"\\AppData\\Roaming"},
        {u"CommonProgramFiles", wow ? u"C:\\Program Files (x86)\\Common Files" : u"C:\\Program Files\\Common Files"},
        {u"COMPUTERNAME", u"WINHOST"},
        {u"ComSpec", u"C:\\Windows\\system32\\cmd.exe"},
        {u"HOMEDRIVE", u"C:"},
        {u"HOMEPATH", u"\\Users\\" + user},
        {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
        {u"NUMBER_OF_PROCESSORS", u"2"},
        {u"OS", u"Windows_NT"},
        {u"Path", u"C:\\Windows\\system32;C:\\Windows;C:\\Windows\\System32\\Wbem"},
        {u"PATHEXT", u".COM;.EXE;.BAT;.CMD"},
        {u"PROCESSOR_ARCHITECTURE", x64 && !wow ? u"AMD64" : u"x86"},
        {u"ProgramData", u"C:\\ProgramData"},
        {u"ProgramFiles", wow || !x64 ? (x64 ? u"C:\\Program Files (x86)" : u"C:\\Program Files") : u"C:\\Program Files"},
        {u"PUBLIC", u"C:\\Users\\Public"},
        {u"SystemDrive", u"C:"},
        {u"SystemRoot", u"C:\\Windows"},
        {u"TEMP", profile + u"\\AppData\\Local\\Temp"},
        {u"TMP", profile + u"\\AppData\\Local\\Temp"},
        {u"USERDOMAIN", u"WINHOST"},
        {u"USERNAME", user},
        {u"USERPROFILE", profile},
        {u"windir", u"C:\\Windows"},
    };
    if (x64) {
        v.push_back({u"ProgramFiles(x86)", u"C:\\Program Files (x86)"});
        v.push_back({u"ProgramW6432", u"C:\\Program Files"});
        v.push_back({u"CommonProgramFiles(x86)", u"C:\\Program Files (x86)\\Common Files"});
        v.push_back({u"CommonProgramW6432", u"C:\\Program Files\\Common Files"});
        if (wow) v.push_back({u"PROCESSOR_ARCHITEW6432", u"AMD64"});
    }
    return v;
}

std::mutex envMutex;

// The host's variable of that name (compared ignoring case), if it holds a Windows value: a host
// path such as TMP=/tmp means nothing to a Windows program and yields to the machine's value.
bool HostVariable(const std::u16string& name, std::u16string& value) {
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq || eq == *e) continue;
        if (!EqualsNoCase(Utf8ToUtf16(std::string_view(*e, eq - *e)), name)) continue;
        if (eq[1] == '/') return false;
        value = Utf8ToUtf16(eq + 1);
        return true;
    }
    return false;
}

bool LookUp(const std::u16string& name, std::u16string& value) {
    std::lock_guard<std::mutex> lock(envMutex);
    if (HostVariable(name, value)) return true;
    for (auto& [n, v] : MachineVariables()) {
        if (EqualsNoCase(n, name)) {
            value = v;
            return true;
        }
    }
    return false;
}

std::u16string commandLineW;
std::string commandLineA;

}  // namespace

void SetCommandLine(const std::u16string& line) {
    commandLineW = line;
    commandLineA = Utf16ToAnsi(line);
}

}  // namespace winhost

using namespace winhost;

extern "C" DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER, 0u);
    std::u16string value;
    if (!LookUp(name, value)) return Fail(ERROR_ENVVAR_NOT_FOUND, 0u);
    if (!buffer || size < value.size() + 1) return static_cast<DWORD>(value.size() + 1);
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(value.size());
}

extern "C" DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER, 0u);
    std::u16string value;
    if (!LookUp(AnsiToUtf16(name), value)) return Fail(ERROR_ENVVAR_NOT_FOUND, 0u);
    std::string ansi = Utf16ToAnsi(value);
    if (!buffer || size < ansi.size() + 1) return static_cast<DWORD>(ansi.size() + 1);
    std::copy(ansi.begin(), ansi.end(), buffer);
    buffer[ansi.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(ansi.size());
}

extern "C" BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    if (!name || !*name || std::u16string_view(name).find(u'=') != std::u16string_view::npos)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard<std::mutex> lock(envMutex);
    std::string n = Utf16ToUtf8(name);
    // Drop every spelling of the name, since Windows has only one.
    std::vector<std::string> spellings;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq && EqualsNoCase(Utf8ToUtf16(std::string_view(*e, eq - *e)), name)) spellings.emplace_back(*e, eq - *e);
    }
    for (auto& s : spellings) unsetenv(s.c_str());
    if (value && setenv(n.c_str(), Utf16ToUtf8(value).c_str(), 1) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
    return TRUE;
}

extern "C" BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::u16string v = FromAnsiArg(value);
    return SetEnvironmentVariableW(FromAnsiArg(name).c_str(), value ? v.c_str() : nullptr);
}

extern "C" DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dst, DWORD size) {
    if (!src) return Fail(ERROR_INVALID_PARAMETER, 0u);
    std::u16string in(src), out;
    for (size_t i = 0; i < in.size();) {
        size_t close = in[i] == u'%' ? in.find(u'%', i + 1) : std::u16string::npos;
        std::u16string value;
        if (close != std::u16string::npos && close > i + 1 && LookUp(in.substr(i + 1, close - i - 1), value)) {
            out += value;
            i = close + 1;
        } else {
            out += in[i++];
        }
    }
    if (!dst || size < out.size() + 1) return static_cast<DWORD>(out.size() + 1);
    std::copy(out.begin(), out.end(), dst);
    dst[out.size()] = 0;
    return static_cast<DWORD>(out.size() + 1);
}

extern "C" LPWSTR WINAPI GetCommandLineW(void) { return commandLineW.data(); }

extern "C" LPSTR WINAPI GetCommandLineA(void) { return commandLineA.data(); }

// Splits a command line as the C runtime does: the program name up to its closing quote or the
// first blank, then arguments where 2n backslashes and a quote give n backslashes and toggle
// quoting, 2n+1 backslashes and a quote give n backslashes and a literal quote, and "" inside
// quotes gives a literal quote.
extern "C" LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR cmdLine, int* count) {
    if (!count) return Fail(ERROR_INVALID_PARAMETER, static_cast<LPWSTR*>(nullptr));
    std::vector<std::u16string> args;
    std::u16string line = cmdLine ? cmdLine : u"";
    size_t i = 0;
    {
        std::u16string prog;
        if (i < line.size() && line[i] == u'"') {
            ++i;
            while (i < line.size() && line[i] != u'"') prog += line[i++];
            if (i < line.size()) ++i;
        } else {
            while (i < line.size() && line[i] != u' ' && line[i] != u'\t') prog += line[i++];
        }
        args.push_back(prog);
    }
    for (;;) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
        if (i >= line.size()) break;
        std::u16string arg;
        bool quoted = false;
        while (i < line.size()) {
            char16_t c = line[i];
            if (!quoted && (c == u' ' || c == u'\t')) break;
            if (c == u'\\') {
                size_t n = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++n;
                    ++i;
                }
                if (i < line.size() && line[i] == u'"') {
                    arg.append(n / 2, u'\\');
                    if (n % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(n, u'\\');
                }
                continue;
            }
            if (c == u'"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        args.push_back(arg);
    }
    size_t chars = 0;
    for (auto& a : args) chars += a.size() + 1;
    size_t table = (args.size() + 1) * sizeof(LPWSTR);
    char* block = static_cast<char*>(std::malloc(table + chars * sizeof(WCHAR)));
    if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<LPWSTR*>(nullptr));
    auto* argv = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<WCHAR*>(block + table);
    for (size_t k = 0; k < args.size(); ++k) {
        argv[k] = text;
        std::copy(args[k].begin(), args[k].end(), text);
        text[args[k].size()] = 0;
        text += args[k].size() + 1;
    }
    argv[args.size()] = nullptr;
    *count = static_cast<int>(args.size());
    return argv;
}

extern "C" HLOCAL WINAPI LocalFree(HLOCAL mem) {
    std::free(mem);
    return nullptr;
}

// Debugger output goes nowhere unless WINHOST_DEBUG is set, when it goes to standard error.
extern "C" void WINAPI OutputDebugStringA(LPCSTR text) {
    static const bool enabled = std::getenv("WINHOST_DEBUG") != nullptr;
    if (enabled && text) {
        std::string utf8 = Utf16ToUtf8(AnsiToUtf16(text));
        std::fprintf(stderr, "[debug] %s\n", utf8.c_str());
    }
}

extern "C" void WINAPI OutputDebugStringW(LPCWSTR text) {
    if (text) OutputDebugStringA(Utf16ToAnsi(text).c_str());
}

extern "C" DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(GetTickCount64()); }

extern "C" ULONGLONG WINAPI GetTickCount64(void) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

extern "C" void WINAPI GetSystemTimeAsFileTime(LPFILETIME time) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + ts.tv_nsec / 100;
    time->dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFFu);
    time->dwHighDateTime = static_cast<DWORD>(t >> 32);
}

extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME st) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    st->wYear = static_cast<WORD>(local.tm_year + 1900);
    st->wMonth = static_cast<WORD>(local.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st->wDay = static_cast<WORD>(local.tm_mday);
    st->wHour = static_cast<WORD>(local.tm_hour);
    st->wMinute = static_cast<WORD>(local.tm_min);
    st->wSecond = static_cast<WORD>(local.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}
