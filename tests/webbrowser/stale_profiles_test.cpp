// Profiles the browser left behind: only a profile-<pid> folder whose process is gone is taken
// away, and a link there goes without what it points at.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "browser_process.h"
#include "machine_fixture.h"
#include "winhost/host.h"

namespace fs = std::filesystem;

namespace {

// The id of a process that has ended and been reaped.
pid_t EndedProcess() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

TEST_F(MachineTest, OnlyProfilesOfEndedProcessesAreRemovedAndLinksAreNotFollowed) {
    std::string root = winhost::RunFolder() + "/webbrowser";
    fs::create_directories(root);
    std::string dead = root + "/profile-" + std::to_string(EndedProcess());
    std::string running = root + "/profile-" + std::to_string(getppid());
    std::string mine = root + "/profile-" + std::to_string(getpid());
    std::string notAProfile = root + "/profile-settings";
    std::string outside = root_ + "/elsewhere";
    std::string linked = root + "/profile-" + std::to_string(EndedProcess());
    for (const std::string& folder : {dead, running, mine, notAProfile, outside}) {
        fs::create_directories(folder);
        std::ofstream(folder + "/kept") << "x";
    }
    fs::create_directory_symlink(outside, linked);

    winhost::webbrowser::RemoveStaleProfiles();

    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(fs::symlink_status(linked)));
    EXPECT_TRUE(fs::exists(outside + "/kept"));
    for (const std::string& folder : {running, mine, notAProfile}) EXPECT_TRUE(fs::exists(folder + "/kept")) << folder;
}
