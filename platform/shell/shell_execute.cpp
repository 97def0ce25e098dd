// ShellExecute: "open" starts programs (and the targets of links), and opens folders, documents
// and URLs; "taskbarpin" and "taskbarunpin" pin links where the machine's shell knows them. The
// machine has no viewers, so what a viewer would open is written as a line to run/shell-open.log
// for testers to see; it is never run. A web address is also handed to the host's browser when the
// machine shows its screen on a desktop (see host_browser.cpp).
#include <sys/stat.h>
#include <ctime>
#include <fstream>
#include "host_browser.h"
#include "link_file.h"
#include "shell_internal.h"

namespace winhost {
namespace {

HINSTANCE Result(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

INT_PTR Failed(INT_PTR code, DWORD error) {
    SetLastError(error);
    return code;
}

bool IsUrl(const std::u16string& file) {
    // A scheme of two or more letters before ':' (one letter is a drive).
    size_t colon = file.find(u':');
    if (colon == std::u16string::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = file[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other)) return false;
    }
    return true;
}

void RecordOpen(const char* kind, const std::u16string& what, LPCWSTR parameters) {
    std::ofstream log(RunFolder() + "/shell-open.log", std::ios::app);
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", std::localtime(&now));
    log << stamp << '\t' << kind << '\t' << Utf16ToUtf8(what);
    if (parameters && *parameters) log << '\t' << Utf16ToUtf8(parameters);
    log << '\n';
}

std::u16string Extension(const std::u16string& path) {
    size_t dot = path.rfind(u'.');
    size_t sep = path.rfind(u'\\');
    if (dot == std::u16string::npos || (sep != std::u16string::npos && dot < sep)) return u"";
    return path.substr(dot);
}

bool IsProgramExtension(const std::u16string& ext) {
    for (const char16_t* e : {u".exe", u".com", u".bat", u".cmd", u".scr"}) {
        if (EqualsNoCase(ext, e)) return true;
    }
    return false;
}

INT_PTR ErrorToResult(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_SHARING_VIOLATION: return SE_ERR_SHARE;
    case ERROR_BAD_EXE_FORMAT: return ERROR_BAD_FORMAT;
    default: return SE_ERR_NOASSOC;
    }
}

// Starts a program; the file name is quoted, so the parameters can never change which program runs.
INT_PTR StartProgram(const std::u16string& program, LPCWSTR parameters, LPCWSTR directory, INT show) {
    std::u16string line = u"\"" + program + u"\"";
    if (parameters && *parameters) line += u" " + std::u16string(parameters);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory && *directory ? directory : nullptr, &si, &pi)) {
        DWORD error = GetLastError();
        return Failed(ErrorToResult(error), error);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    SetLastError(ERROR_SUCCESS);
    return kShellExecuteOk;
}

INT_PTR Open(const std::u16string& file, LPCWSTR parameters, LPCWSTR directory, INT show, int depth) {
    if (IsUrl(file)) {
        RecordOpen("url", file, parameters);
        if (IsWebAddress(file) && HostDesktopPresent()) OpenInHostBrowser(Utf16ToUtf8(file));
        return kShellExecuteOk;
    }
    std::u16string full;
    std::string host;
    DWORD err = ResolvePath(file, host, &full);
    struct stat st;
    if (err != ERROR_SUCCESS || stat(host.c_str(), &st) != 0) {
        // A bare program name is looked for as CreateProcess looks for it.
        if (file.find_first_of(u"\\/:") == std::u16string::npos)
            return StartProgram(file, parameters, directory, show) == kShellExecuteOk ? kShellExecuteOk
                                                                                        : Failed(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
        DWORD missing = err;
        if (missing == ERROR_SUCCESS) {
            DWORD parent = GetFileAttributesW(full.substr(0, full.rfind(u'\\')).c_str());
            missing = parent != INVALID_FILE_ATTRIBUTES && (parent & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_FILE_NOT_FOUND
                                                                                              : ERROR_PATH_NOT_FOUND;
        }
        return Failed(ErrorToResult(missing), missing);
    }
    if (S_ISDIR(st.st_mode)) {
        RecordOpen("folder", full, parameters);
        return kShellExecuteOk;
    }
    std::u16string ext = Extension(full);
    if (EqualsNoCase(ext, u".lnk")) {
        // A link opens its target, with the link's arguments and working folder.
        LinkData link;
        if (depth > 0 || !ReadLinkFile(full, link) || link.target.empty()) return Failed(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
        return Open(link.target, link.arguments.c_str(),
                    link.workingDir.empty() ? directory : link.workingDir.c_str(), link.showCommand, depth + 1);
    }
    if (IsProgramExtension(ext)) return StartProgram(full, parameters, directory, show);
    RecordOpen("document", full, parameters);
    return kShellExecuteOk;
}

}  // namespace
}  // namespace winhost

using namespace winhost;

extern "C" HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                          INT show) {
    if (!file || !*file) return Result(Failed(SE_ERR_FNF, ERROR_FILE_NOT_FOUND));
    std::u16string target(file);
    if (!verb || !*verb || EqualsNoCase(verb, u"open") || EqualsNoCase(verb, u"runas") ||
        EqualsNoCase(verb, u"explore"))
        return Result(Open(target, parameters, directory, show, 0));
    bool pin = EqualsNoCase(verb, u"taskbarpin"), unpin = EqualsNoCase(verb, u"taskbarunpin");
    // A shell without the pin verbs (Windows 10) answers as for any verb it does not know.
    if ((pin || unpin) && Machine().shellPinVerbs) return Result(pin ? PinToTaskbar(target) : UnpinFromTaskbar(target));
    return Result(Failed(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION));
}

extern "C" HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                          INT show) {
    std::u16string v = verb ? AnsiToUtf16(verb) : u"", f = file ? AnsiToUtf16(file) : u"";
    std::u16string p = parameters ? AnsiToUtf16(parameters) : u"", d = directory ? AnsiToUtf16(directory) : u"";
    return ShellExecuteW(owner, verb ? v.c_str() : nullptr, file ? f.c_str() : nullptr,
                         parameters ? p.c_str() : nullptr, directory ? d.c_str() : nullptr, show);
}
