// Listing folders: FindFirstFile/FindNextFile with Windows' wildcard rules ("*.*" is every name),
// "." and ".." outside a drive's root, names in case-insensitive order as NTFS returns them.
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <vector>
#include "kernel_internal.h"

namespace winhost {
namespace {

// One listing result, captured when the search starts, so later changes on disk are not seen while
// the handle is being read.
struct FoundEntry {
    std::u16string name;
    DWORD attributes;
    uint64_t size;
    FILETIME written;
};

// Search state behind a find handle: entries is filled once by FindFirstFileW, and next is the
// index of the entry FindNextFileW hands out next.
class FindObject : public KernelObject {
public:
    std::vector<FoundEntry> entries;
    size_t next = 0;
};

// Matches a name against a pattern of '*' and '?' ignoring case. As on Windows, "*.*" matches
// every name, with or without a dot, and a trailing ".*" may match nothing.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    // Both catch-all masks return at once, so "*.*" also matches names without a dot, such as
    // "Makefile".
    if (pattern == u"*" || pattern == u"*.*") return true;
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    // Greedy scan with backtracking: on a mismatch after a '*', the star is retried one character
    // further into the name. For "*b" against "abb", the star first takes nothing, then "a", fails
    // at the end, and finally takes "ab" so the last 'b' matches.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == u'*' || pattern.substr(p) == u".*")) p += pattern[p] == u'*' ? 1 : 2;
    return p == pattern.size();
}

FILETIME ToFileTime(const timespec& ts) {
    // 100-ns intervals since 1601-01-01.
    uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + ts.tv_nsec / 100;
    // The 64-bit count is split into its low and high 32-bit halves.
    return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

FoundEntry Describe(const std::string& hostPath, std::u16string name) {
    FoundEntry e{std::move(name), FileAttributesOfHostPath(hostPath), 0, {}};
    struct stat st;
    // lstat describes a link itself, not its target. Directories and reparse points keep size 0.
    if (e.attributes != INVALID_FILE_ATTRIBUTES && lstat(hostPath.c_str(), &st) == 0) {
        if (!(e.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) e.size = static_cast<uint64_t>(st.st_size);
        e.written = ToFileTime(st.st_mtim);
    }
    // An entry whose attributes cannot be read is still listed, as a plain archive file with size
    // 0 and zero times.
    if (e.attributes == INVALID_FILE_ATTRIBUTES) e.attributes = FILE_ATTRIBUTE_ARCHIVE;
    return e;
}

void FillData(const FoundEntry& e, WIN32_FIND_DATAW* data) {
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = e.attributes;
    // Only the modification time is known, so it is used for all three times.
    data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime = e.written;
    data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(e.size & 0xFFFFFFFFu);
    // The struct was zeroed just before, so copying at most MAX_PATH - 1 units leaves a
    // terminating zero. Longer names are cut short.
    size_t n = std::min<size_t>(e.name.size(), MAX_PATH - 1);
    std::copy(e.name.begin(), e.name.begin() + n, data->cFileName);
}

void ToAnsiData(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
    *a = WIN32_FIND_DATAA{};
    a->dwFileAttributes = w.dwFileAttributes;
    a->ftCreationTime = w.ftCreationTime;
    a->ftLastAccessTime = w.ftLastAccessTime;
    a->ftLastWriteTime = w.ftLastWriteTime;
    a->nFileSizeHigh = w.nFileSizeHigh;
    a->nFileSizeLow = w.nFileSizeLow;
    std::string name = Utf16ToAnsi(w.cFileName);
    // lstrcpynA copies at most MAX_PATH - 1 chars and always adds a terminator.
    lstrcpynA(a->cFileName, name.c_str(), MAX_PATH);
}

}  // namespace
}  // namespace winhost

using namespace winhost;

extern "C" HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !data) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::u16string full;
    if (DWORD err = FullWindowsPath(pattern, full, Wildcards::AllowInLast)) return Fail(err, INVALID_HANDLE_VALUE);
    // A path ending in a backslash names a folder and leaves nothing to match against.
    if (full.back() == u'\\') return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    size_t slash = full.rfind(u'\\');
    // For "C:\dir\*.txt" this gives folder "C:\dir\", with its backslash kept, and mask "*.txt".
    std::u16string folder = full.substr(0, slash + 1);
    std::u16string mask = full.substr(slash + 1);
    std::string hostFolder;
    if (DWORD err = ResolvePath(folder, hostFolder)) return Fail(err, INVALID_HANDLE_VALUE);
    struct stat st;
    if (stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);

    auto find = std::make_shared<FindObject>();
    // A three-character folder such as "C:\" is a drive root, where "." and ".." are left out.
    bool isRoot = folder.size() == 3;
    // Without wildcards the mask names one file. It is reported under the host's own spelling of
    // its last component, and no sort is needed.
    if (mask.find_first_of(u"*?") == std::u16string::npos) {
        std::string host;
        ResolvePath(full, host);
        if (lstat(host.c_str(), &st) != 0) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
        size_t hs = host.rfind('/');
        find->entries.push_back(Describe(host, Utf8ToUtf16(host.substr(hs + 1))));
    } else {
        DIR* dir = opendir(hostFolder.c_str());
        if (!dir) return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
        while (dirent* e = readdir(dir)) {
            std::u16string name = Utf8ToUtf16(e->d_name);
            bool dots = name == u"." || name == u"..";
            if (dots && isRoot) continue;
            if (!Matches(mask, name)) continue;
            // The host path is built from the raw d_name bytes, not from the converted name.
            find->entries.push_back(Describe(hostFolder + "/" + e->d_name, name));
        }
        closedir(dir);
        // Sorting on case-folded copies puts "a.txt" before "B.txt", which a plain comparison
        // would reverse.
        std::sort(find->entries.begin(), find->entries.end(), [](const FoundEntry& a, const FoundEntry& b) {
            auto key = [](const std::u16string& s) {
                std::u16string k = s;
                for (auto& c : k) c = FoldCase(c);
                return k;
            };
            return key(a.name) < key(b.name);
        });
    }
    if (find->entries.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    FillData(find->entries[0], data);
    // Entry 0 is returned now, so FindNextFileW starts at index 1.
    find->next = 1;
    return AddHandle(find);
}

extern "C" BOOL WINAPI FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
    auto find = GetHandleAs<FindObject>(handle);
    if (!find || !data) return Fail(ERROR_INVALID_HANDLE, FALSE);
    // Once the list is used up, every further call fails in the same way.
    if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES, FALSE);
    FillData(find->entries[find->next++], data);
    return TRUE;
}

extern "C" HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !data) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    WIN32_FIND_DATAW wide;
    // The result is converted only on success. On failure, FindFirstFileW has already set the
    // error.
    HANDLE h = FindFirstFileW(FromAnsiArg(pattern).c_str(), &wide);
    if (h != INVALID_HANDLE_VALUE) ToAnsiData(wide, data);
    return h;
}

extern "C" BOOL WINAPI FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
    WIN32_FIND_DATAW wide;
    // On failure, the error set by FindNextFileW stays in place, including ERROR_NO_MORE_FILES.
    if (!FindNextFileW(handle, &wide)) return FALSE;
    ToAnsiData(wide, data);
    return TRUE;
}

extern "C" BOOL WINAPI FindClose(HANDLE handle) {
    // The type check makes FindClose refuse handles of other kinds instead of closing them.
    if (!GetHandleAs<FindObject>(handle)) return Fail(ERROR_INVALID_HANDLE, FALSE);
    return CloseHandle(handle);
}
