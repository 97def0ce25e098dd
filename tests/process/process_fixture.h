// Machine tests that start the child program: puts copies of it into the machine and ends
// whatever a test left running.
#pragma once

#include <string>
#include <vector>
#include "machine_fixture.h"
#include "winhost/host.h"

class ProcessTest : public MachineTest {
protected:
    void TearDown() override;

    // Copies the child program to a Windows path of the machine; `runBit` false leaves the copy
    // without the host's execute permission.
    void InstallChild(const std::u16string& windowsPath, bool runBit = true);
    // CreateProcessW with a command line (and optionally an application name and folder);
    // remembers the process so it is ended after the test.
    BOOL Start(const std::u16string& commandLine, PROCESS_INFORMATION& info, LPCWSTR application = nullptr,
               LPCWSTR folder = nullptr);
    // The lines the child's "report" mode wrote, each without its line break.
    std::vector<std::string> ReportLines(const std::u16string& windowsPath);

    std::vector<HANDLE> started_;
};

// Waits for a started process to end (bounded, so a hung child fails the test instead of hanging).
DWORD WaitEnd(HANDLE process);
