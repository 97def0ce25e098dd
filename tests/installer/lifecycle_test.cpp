// Install, uninstall and restart: the machine comes back as it was, but for what is meant to stay
// (the install log, the statistics spool and the vendor key).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include "machine_fixture.h"
#include "machine_snapshot.h"
#include "winhost/host.h"

namespace {

class LifecycleTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        unsetenv("PROGRAMFILES");
        winhost::MachineRoot();
    }

    static DWORD Run(const std::u16string& commandLine) { return RunOnMachine(commandLine); }

    MachineSnapshot Snapshot() const { return SnapshotMachine(root_, WINHOST_TOOL); }
    static std::string Differences(const MachineSnapshot& before, const MachineSnapshot& after) {
        return SnapshotDifferences(before, after);
    }
};

TEST_F(LifecycleTest, InstallUninstallAndRestartLeaveOnlyTheNamedResidue) {
    for (const char* machine : {"x64", "x86"}) {
        SCOPED_TRACE(machine);
        {
            std::ofstream ini(root_ + "/machine.ini");
            ini << "[machine]\narchitecture=" << machine << "\n";
        }
        SeedSystemKeys();
        const auto before = Snapshot();
        ASSERT_EQ(Run(u"\"" + winhost::WindowsPathFromHost(SETUP_SHIPPED) + u"\""), 2u);
        std::u16string folder = std::string(machine) == "x64" ? u"C:\\Program Files (x86)\\velkan_kdrn"
                                                              : u"C:\\Program Files\\velkan_kdrn";
        ASSERT_NE(GetFileAttributesW((folder + u"\\velkan.exe").c_str()), INVALID_FILE_ATTRIBUTES);
        usleep(500000);  // the started client writes its log
        EXPECT_EQ(Run(u"\"" + folder + u"\\Uninstall.exe\" -s"), 0u);
        RunTool("WINHOST_ROOT='" + root_ + "' " WINHOST_TOOL " restart");
        std::string diff = Differences(before, Snapshot());
        // What is meant to stay: the install log, the reports kept for the collector, the vendor key.
        std::string unexpected = UnexpectedResidue(diff);
        EXPECT_EQ(unexpected, "");
        EXPECT_NE(diff.find("install.log"), std::string::npos) << diff;
    }
}

TEST_F(LifecycleTest, ABusyFileIsLeftToTheRestartAndTheQuietUninstallSaysSo) {
    ASSERT_EQ(Run(u"\"" + winhost::WindowsPathFromHost(SETUP_SHIPPED) + u"\""), 2u);
    const std::string folder = root_ + "/drive_c/Program Files (x86)/velkan_kdrn";
    // A program of the install folder still running: its image cannot be deleted.
    std::filesystem::copy_file("/bin/sleep", folder + "/busy.exe");
    pid_t busy = fork();
    if (busy == 0) {
        execl((folder + "/busy.exe").c_str(), "busy.exe", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(200000);
    DWORD code = Run(u"\"C:\\Program Files (x86)\\velkan_kdrn\\Uninstall.exe\" -s");
    kill(busy, SIGKILL);
    waitpid(busy, nullptr, 0);
    EXPECT_EQ(code, 3u);
    std::string log = ReadHostFile(root_ + "/drive_c/Windows/install.log");
    EXPECT_NE(log.find("uninstall left until restart: C:\\Program Files (x86)\\velkan_kdrn\\busy.exe"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(folder + "/velkan.exe"));  // everything else went now
    EXPECT_TRUE(std::filesystem::exists(folder + "/busy.exe"));
    RunTool("WINHOST_ROOT='" + root_ + "' " WINHOST_TOOL " restart");
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(LifecycleTest, ARecordThatNamesSomethingElseIsRefusedAndNothingIsRemoved) {
    ASSERT_EQ(Run(u"\"" + winhost::WindowsPathFromHost(SETUP_SHIPPED) + u"\""), 2u);
    const std::string folder = root_ + "/drive_c/Program Files (x86)/velkan_kdrn";
    std::string record = ReadHostFile(folder + "/uninstall.dat");
    for (const std::string& link : {std::string("..\\..\\Windows\\x.lnk"), std::string("notes.txt")}) {
        std::string crafted = link + std::string(64 - link.size(), '\0') + record.substr(64);
        WriteHostFile(folder + "/uninstall.dat", crafted);
        EXPECT_EQ(Run(u"\"C:\\Program Files (x86)\\velkan_kdrn\\Uninstall.exe\" -s"), 1u) << link;
        EXPECT_TRUE(std::filesystem::exists(folder + "/velkan.exe")) << link;
    }
}

}  // namespace
