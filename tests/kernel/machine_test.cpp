// The machine folder: where it is and how a new one looks.
#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include "machine_fixture.h"
#include "winhost/host.h"

namespace {

class MachineFolderTest : public MachineTest {};

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(MachineFolderTest, ANewMachineLooksLikeAWindowsDrive) {
    ASSERT_EQ(winhost::MachineRoot(), root_);
    for (const char* folder : {"Windows", "Program Files", "Program Files (x86)", "ProgramData/Microsoft/Windows/Start Menu/Programs",
                               "Users/Public/Desktop", "Users/Player/AppData/Roaming", "Users/Player/AppData/Local/Temp"})
        EXPECT_TRUE(IsFolder(root_ + "/drive_c/" + folder)) << folder;
    EXPECT_TRUE(winhost::IsX64Machine());
    EXPECT_NE(ReadHostFile(root_ + "/machine.ini").find("architecture=x64"), std::string::npos);
}

TEST_F(MachineFolderTest, SettingsComeFromMachineIni) {
    WriteMachineIni("[machine]\narchitecture=x86\nuser=Li Lei\nscreen=1366x768\nshellPinVerbs=0\n");
    const winhost::MachineConfig& m = winhost::Machine();
    EXPECT_EQ(m.architecture, "x86");
    EXPECT_EQ(m.userName, "Li Lei");
    EXPECT_EQ(m.screenWidth, 1366);
    EXPECT_FALSE(m.shellPinVerbs);
    EXPECT_TRUE(IsFolder(root_ + "/drive_c/Users/Li Lei/AppData/Local/Temp"));
    EXPECT_FALSE(IsFolder(root_ + "/drive_c/Program Files (x86)"));
}

TEST_F(MachineFolderTest, WithoutWinhostRootTheDefaultIsUnderTheUsersDataFolder) {
    std::string data = root_ + "/xdg";
    std::filesystem::create_directories(data);
    unsetenv("WINHOST_ROOT");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    winhost::ResetMachineForTests();
    EXPECT_EQ(winhost::MachineRoot(), data + "/winhost/machine");
    EXPECT_TRUE(IsFolder(data + "/winhost/machine/drive_c/Windows"));
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
