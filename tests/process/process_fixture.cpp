#include "process_fixture.h"

#include <sys/stat.h>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

void ProcessTest::TearDown() {
    for (HANDLE h : started_) {
        DWORD code = 0;
        if (GetExitCodeProcess(h, &code) && code == STILL_ACTIVE) TerminateProcess(h, 1);
        CloseHandle(h);
    }
    started_.clear();
    MachineTest::TearDown();
}

void ProcessTest::InstallChild(const std::u16string& windowsPath, bool runBit) {
    std::string host = Host(windowsPath);
    fs::create_directories(fs::path(host).parent_path());
    fs::copy_file(CHILD_PROGRAM, host, fs::copy_options::overwrite_existing);
    chmod(host.c_str(), runBit ? 0755 : 0644);
}

BOOL ProcessTest::Start(const std::u16string& commandLine, PROCESS_INFORMATION& info, LPCWSTR application,
                        LPCWSTR folder) {
    std::u16string line = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    info = PROCESS_INFORMATION{};
    BOOL ok = CreateProcessW(application, line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder, &si, &info);
    if (ok) {
        started_.push_back(info.hProcess);
        CloseHandle(info.hThread);
    }
    return ok;
}

std::vector<std::string> ProcessTest::ReportLines(const std::u16string& windowsPath) {
    std::istringstream in(ReadHostFile(Host(windowsPath)));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

DWORD WaitEnd(HANDLE process) { return WaitForSingleObject(process, 60000); }
