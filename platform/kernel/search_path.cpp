// The folders Windows looks through for a program or library given by a bare name.
#include "kernel_internal.h"

namespace winhost {

std::vector<std::u16string> SearchFolders(SearchOrder order) {
    std::vector<std::u16string> folders;
    WCHAR buf[4096];
    std::u16string program, current;
    if (DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH); n && n < MAX_PATH) {
        program.assign(buf, n);
        program.erase(program.rfind(u'\\'));
    }
    if (DWORD n = GetCurrentDirectoryW(MAX_PATH, buf); n && n < MAX_PATH) current.assign(buf, n);
    folders.push_back(program);
    // Programs are looked for in the current folder before the system's; libraries after it.
    if (order == SearchOrder::Program) folders.push_back(current);
    folders.push_back(u"C:\\Windows\\system32");
    folders.push_back(u"C:\\Windows");
    if (order == SearchOrder::Library) folders.push_back(current);
    if (DWORD n = GetEnvironmentVariableW(u"PATH", buf, 4096); n && n < 4096) {
        std::u16string list(buf, n);
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(u';', start);
            if (end == std::u16string::npos) end = list.size();
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    return folders;
}

bool FindInFolders(const std::u16string& name, SearchOrder order, std::u16string& windowsPath, std::string& host,
                   bool (*accept)(const std::u16string& windowsPath, std::string& host)) {
    for (auto& folder : SearchFolders(order)) {
        if (folder.empty()) continue;
        std::u16string candidate = folder + (folder.back() == u'\\' ? u"" : u"\\") + name;
        if (accept(candidate, host)) {
            FullWindowsPath(candidate, windowsPath, Wildcards::Refuse);
            return true;
        }
    }
    return false;
}

}  // namespace winhost
