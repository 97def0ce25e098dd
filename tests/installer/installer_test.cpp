// The installer as testers run it: the built executables started on a fresh machine.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include "machine_fixture.h"
#include "winhost/host.h"

extern char** environ;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string errors;
};

// Starts a program with arguments in a host folder and waits for it, collecting its stderr.
Outcome Start(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) run.errors.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct PayloadEntry {
    std::string path, kind;
};

std::vector<PayloadEntry> PayloadList() {
    std::ifstream in(PAYLOAD_LIST);
    std::vector<PayloadEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        PayloadEntry e;
        ls >> e.path >> e.kind;
        entries.push_back(e);
    }
    return entries;
}

std::string Cp936(const std::u16string& text) { return winhost::Utf16ToAnsi(text); }

std::string Utf16Bytes(const std::u16string& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2); }

class InstallerTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        unsetenv("PROGRAMFILES");
        winhost::MachineRoot();  // lay the machine out before the installer runs
        work_ = root_ + "/drive_c/Users/Player/Downloads";
        std::filesystem::create_directories(work_);
    }

    Outcome Shipped(const std::vector<std::string>& args = {}) { return Start(SETUP_SHIPPED, args, work_); }
    Outcome Wizard(const std::vector<std::string>& args) { return Start(SETUP_WIZARD, args, work_); }

    std::string InstallLog() const { return ReadHostFile(root_ + "/drive_c/Windows/install.log"); }

    std::string Value(const char16_t* key, const char16_t* name) const {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_64KEY, &k) != ERROR_SUCCESS) return "<missing>";
        BYTE data[2048];
        DWORD size = sizeof data, type = 0;
        LSTATUS status = RegQueryValueExW(k, name, nullptr, &type, data, &size);
        RegCloseKey(k);
        return status == ERROR_SUCCESS ? std::string(reinterpret_cast<char*>(data), size) : "<missing>";
    }

    // Waits a little for the started client's log: it runs on after the installer has ended.
    std::string ClientLog(const std::string& folder) const {
        std::string path = folder + "/log/client.log";
        for (int i = 0; i < 50 && !std::filesystem::exists(path); ++i) usleep(100000);
        usleep(100000);
        return ReadHostFile(path);
    }

    void ExpectPayloadIn(const std::string& folder) const {
        std::vector<PayloadEntry> entries = PayloadList();
        ASSERT_EQ(entries.size(), 88u);
        for (size_t i = 0; i < entries.size(); ++i) {
            std::string installed = ReadHostFile(folder + "/" + entries[i].path);
            std::string expected = entries[i].kind == "missing" ? "" : ReadHostFile(std::string(PAYLOAD_STAGE) + "/" + entries[i].path);
            ASSERT_NE(expected, "<missing>") << entries[i].path;
            EXPECT_TRUE(installed == expected) << "entry " << i << " " << entries[i].path << ": " << installed.size() << " bytes, "
                                               << expected.size() << " expected";
        }
        EXPECT_EQ(ReadHostFile(folder + "/" + entries[5].path), "");
    }

    std::string work_;
};

const char16_t kUninstallKey[] =
    u"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kedran专版_Velkan网游加速器";
const char16_t kProductKey[] = u"SOFTWARE\\WOW6432Node\\quorl\\velkan";
const char16_t kRunKey[] = u"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Outcome";

TEST_F(InstallerTest, TheShippedBuildInstallsSilentlyWithoutArguments) {
    Outcome run = Shipped();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errors, "");
    const std::string folder = root_ + "/drive_c/Program Files (x86)/velkan_kdrn";
    ExpectPayloadIn(folder);

    std::string record = ReadHostFile(folder + "/uninstall.dat");
    ASSERT_EQ(record.size(), 832u);
    std::string name = Cp936(u"Kedran专版_Velkan网游加速器");
    EXPECT_EQ(record.substr(0, 64), name + ".lnk" + std::string(64 - name.size() - 4, '\0'));
    EXPECT_EQ(record.substr(64, 128), name + std::string(128 - name.size(), '\0'));
    EXPECT_EQ(record.substr(192, 19), "kdrn_std/5.2.0.1216");

    const std::u16string path = u"C:\\Program Files (x86)\\velkan_kdrn";
    EXPECT_EQ(Value(kUninstallKey, u"InstallLocation"), Utf16Bytes(path));
    EXPECT_EQ(Value(kUninstallKey, u"UninstallString"), Utf16Bytes(u"\"" + path + u"\\Uninstall.exe\""));
    EXPECT_EQ(Value(kUninstallKey, u"QuietUninstallString"), Utf16Bytes(u"\"" + path + u"\\Uninstall.exe\" -s"));
    EXPECT_EQ(Value(kProductKey, u"path"), Utf16Bytes(path + u"\\velkan.exe"));
    EXPECT_EQ(Value(kRunKey, u"velkan"), "<missing>");  // the silent modes clear autoRun

    std::string p = Cp936(path);
    std::string expectedLog = p + "\\uninstall.dat\r\ncreate file succeed\r\n";
    auto value = [&](const std::string& text, int length) {
        expectedLog += "value data: " + text + "\r\nlen :" + std::to_string(length) + "\r\n";
    };
    value(name, 20);
    value(p, 34);
    value("\"" + p + "\\Uninstall.exe\"", 50);
    value("\"" + p + "\\Uninstall.exe\" -s", 53);
    value(p + "\\velkan.exe", 45);
    value(p + "\\velkan.exe", 45);
    value(Cp936(u"奎尔网络科技有限公司"), 10);
    value("https://www.velkan.example/", 27);
    value("https://www.velkan.example/", 27);
    value("https://www.velkan.example/", 27);
    EXPECT_EQ(InstallLog(), expectedLog);

    // launchAfterInstall: the client was started with no arguments.
    EXPECT_NE(ClientLog(folder).find("started, arguments: \r\n"), std::string::npos);
}

TEST_F(InstallerTest, ASecondInstallGoesOverTheFirst) {
    ASSERT_EQ(Shipped().exitCode, 2);
    const std::string folder = root_ + "/drive_c/Program Files (x86)/velkan_kdrn";
    WriteHostFile(folder + "/velkan.exe", "damaged");
    ASSERT_EQ(Shipped().exitCode, 2);
    ExpectPayloadIn(folder);
    EXPECT_EQ(ReadHostFile(folder + "/uninstall.dat").size(), 832u);
    EXPECT_EQ(Value(kProductKey, u"path"), Utf16Bytes(u"C:\\Program Files (x86)\\velkan_kdrn\\velkan.exe"));
    // The log holds this run's lines only: one record, ten values.
    std::string log = InstallLog();
    EXPECT_NE(log.find("create file succeed\r\n"), std::string::npos);
    size_t values = 0;
    for (size_t at = log.find("len :"); at != std::string::npos; at = log.find("len :", at + 1)) ++values;
    EXPECT_EQ(values, 10u);
}

TEST_F(InstallerTest, TheWizardBuildSaysItHasNoWizardYet) {
    Outcome run = Wizard({});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("wizard"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/drive_c/Program Files (x86)/velkan_kdrn"));
    Outcome misplaced = Wizard({"x", "/s"});  // a switch anywhere but first is no switch
    EXPECT_NE(misplaced.errors.find("wizard"), std::string::npos);
}

TEST_F(InstallerTest, SilentModesWithAPathAndLaunchChoice) {
    struct Case {
        std::vector<std::string> args;
        std::string folder;  // host folder under drive_c
        bool launched;
    } cases[] = {
        {{"/S", "ignored", "C:\\Games\\My?Folder", "0"}, "Games/My Folder", false},
        {{"/verysilent", "x", "C:\\Games\\Launch", "1"}, "Games/Launch", true},
        {{"/s", "x", "C:\\Games\\Word", "yes"}, "Games/Word", false},
        {{"/s", "x", "C:\\Games\\Three"}, "Games/Three", true},  // launchAfterInstall
        {{"/s", "x", "relative\\dir", "1", "0"}, "Users/Player/Downloads/relative/dir", true},
    };
    for (const auto& c : cases) {
        Outcome run = Wizard(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.folder;
        std::string folder = root_ + "/drive_c/" + c.folder;
        EXPECT_EQ(ReadHostFile(folder + "/uninstall.dat").size(), 832u) << c.folder;
        EXPECT_EQ(ReadHostFile(folder + "/js.dll"), ReadHostFile(std::string(PAYLOAD_STAGE) + "/js.dll")) << c.folder;
        if (c.launched) {
            EXPECT_NE(ClientLog(folder), "<missing>") << c.folder;
        } else {
            usleep(300000);
            EXPECT_EQ(ReadHostFile(folder + "/log/client.log"), "<missing>") << c.folder;
        }
    }
}

TEST_F(InstallerTest, SilentSwitchAloneUsesTheDefaultFolder) {
    Outcome run = Wizard({"/S", "extra"});
    EXPECT_EQ(run.exitCode, 2);
    ExpectPayloadIn(root_ + "/drive_c/Program Files (x86)/velkan_kdrn");
}

TEST_F(InstallerTest, AnotherDriveAndCharactersWithoutACodePagePlace) {
    std::filesystem::create_directories(root_ + "/drive_d");
    Outcome run = Wizard({"/s", "x", "D:\\游戏\\V\u0E01x", "0"});
    EXPECT_EQ(run.exitCode, 2);
    ExpectPayloadIn(root_ + "/drive_d/游戏/V x");
    EXPECT_EQ(Value(kProductKey, u"path"), Utf16Bytes(u"D:\\游戏\\V x\\velkan.exe"));
}

TEST_F(InstallerTest, BadPathArgumentsAreRefusedBeforeAnythingChanges) {
    std::string tooLong = "C:\\" + std::string(250, 'l');
    for (const std::string& path : {std::string(""), tooLong}) {
        Outcome run = Wizard({"/s", "x", path});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.errors.find("nothing was installed"), std::string::npos) << run.errors;
    }
    EXPECT_EQ(InstallLog(), "<missing>");
    EXPECT_EQ(Value(kProductKey, u"path"), "<missing>");
}

TEST_F(InstallerTest, AForbiddenCharacterFailsTheFoldersAndTheLogTells) {
    Outcome run = Wizard({"/s", "x", "C:\\bad<name", "0"});
    EXPECT_EQ(run.exitCode, 2);
    std::string log = InstallLog();
    EXPECT_EQ(log.rfind("C:\\bad<name\\uninstall.dat\r\nopen failed\r\nerror code   123\r\nvalue data: ", 0), 0u) << log;
    EXPECT_EQ(Value(kProductKey, u"path"), Utf16Bytes(u"C:\\bad<name\\velkan.exe"));
}

TEST_F(InstallerTest, AReadOnlyFileInTheWayStaysAndTheRestIsInstalled) {
    const std::string folder = root_ + "/drive_c/Games/RO";
    WriteHostFile(folder + "/readme.txt", "mine");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Games\\RO\\readme.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(Wizard({"/s", "x", "C:\\Games\\RO", "0"}).exitCode, 2);
    EXPECT_EQ(ReadHostFile(folder + "/readme.txt"), "mine");
    EXPECT_EQ(ReadHostFile(folder + "/license.txt"), ReadHostFile(std::string(PAYLOAD_STAGE) + "/license.txt"));
}

TEST_F(InstallerTest, ARegistryThatCannotBeOpenedIsLoggedAndTheInstallGoesOn) {
    std::filesystem::create_directories(root_ + "/registry.db/in-the-way");
    ASSERT_EQ(Wizard({"/s", "x", "C:\\Games\\NoReg", "0"}).exitCode, 2);
    ExpectPayloadIn(root_ + "/drive_c/Games/NoReg");
    std::string log = InstallLog();
    EXPECT_NE(log.find("create key error "), std::string::npos) << log;
    EXPECT_NE(log.find("len :"), std::string::npos);
}

}  // namespace
