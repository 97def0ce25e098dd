// The installer as testers run it: the built executables started on a fresh machine.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include "link_reader.h"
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
    EXPECT_EQ(Value(kUninstallKey, u"InstallLocation"), RegStringData(path));
    EXPECT_EQ(Value(kUninstallKey, u"UninstallString"), RegStringData(u"\"" + path + u"\\Uninstall.exe\""));
    EXPECT_EQ(Value(kUninstallKey, u"QuietUninstallString"), RegStringData(u"\"" + path + u"\\Uninstall.exe\" -s"));
    EXPECT_EQ(Value(kProductKey, u"path"), RegStringData(path + u"\\velkan.exe"));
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
    EXPECT_NE(ClientLog(folder).find("started without an entry code (arguments: )\r\n"), std::string::npos);
}

TEST_F(InstallerTest, ASecondInstallGoesOverTheFirst) {
    ASSERT_EQ(Shipped().exitCode, 2);
    const std::string folder = root_ + "/drive_c/Program Files (x86)/velkan_kdrn";
    WriteHostFile(folder + "/velkan.exe", "damaged");
    ASSERT_EQ(Shipped().exitCode, 2);
    ExpectPayloadIn(folder);
    EXPECT_EQ(ReadHostFile(folder + "/uninstall.dat").size(), 832u);
    EXPECT_EQ(Value(kProductKey, u"path"), RegStringData(u"C:\\Program Files (x86)\\velkan_kdrn\\velkan.exe"));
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
    EXPECT_EQ(Value(kProductKey, u"path"), RegStringData(u"D:\\游戏\\V x\\velkan.exe"));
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
    EXPECT_EQ(Value(kProductKey, u"path"), RegStringData(u"C:\\bad<name\\velkan.exe"));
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

// ---- what a complete install leaves besides its files ----

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

size_t LinksIn(const std::string& folder) {
    size_t n = 0;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder, ec)) n += e.path().extension() == ".lnk";
    return n;
}

const std::u16string kName = u"Kedran专版_Velkan网游加速器";
const std::u16string kFolder = u"C:\\Program Files (x86)\\velkan_kdrn";
const std::string kQuickLaunch = "/drive_c/Users/Player/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch";

TEST_F(InstallerTest, LinksReportsAndTheClientOfACompleteInstall) {
    ASSERT_EQ(Shipped().exitCode, 2);
    const std::u16string group = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\" + kName;
    struct {
        std::u16string link, target, arguments;
    } links[] = {
        {group + u"\\" + kName + u".lnk", kFolder + u"\\velkan.exe", u"-e=4"},
        {group + u"\\修复LSP.lnk", kFolder + u"\\UninstallLsp.exe", u""},
        {group + u"\\卸载 " + kName + u".lnk", kFolder + u"\\Uninstall.exe", u""},
        {u"C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\" + kName + u".lnk",
         kFolder + u"\\velkan.exe", u"-e=5"},
        {u"C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar\\" +
             kName + u".lnk",
         kFolder + u"\\velkan.exe", u"-e=5"},
        {u"C:\\Users\\Public\\Desktop\\" + kName + u".lnk", kFolder + u"\\velkan.exe", u"-e=1"},
    };
    for (const auto& l : links) {
        LinkFields f = ReadLink(l.link);
        EXPECT_EQ(f.target, l.target) << winhost::Utf16ToUtf8(l.link);
        EXPECT_EQ(f.arguments, l.arguments) << winhost::Utf16ToUtf8(l.link);
        EXPECT_EQ(f.folder, kFolder) << winhost::Utf16ToUtf8(l.link);
    }
    // The start report ran from a temporary copy of the reporter that goes at the next restart.
    std::string reports = ReadHostFile(root_ + "/drive_c/ProgramData/Velkan/reports.log");
    EXPECT_NE(reports.find(" kdrn_std/5.2.0.1216/2 startinstall\r\n"), std::string::npos) << reports;
    EXPECT_NE(reports.find(" kdrn_std/5.2.0.1216/0 install\r\n"), std::string::npos) << reports;
    std::string copy;
    for (auto& e : std::filesystem::directory_iterator(root_ + "/drive_c/Users/Player/AppData/Local/Temp"))
        if (e.path().filename().string().rfind("Ver", 0) == 0) copy = e.path().filename().string();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(ReadHostFile(root_ + "/drive_c/Users/Player/AppData/Local/Temp/" + copy),
              ReadHostFile(std::string(PAYLOAD_STAGE) + "/VersionCollect.exe"));
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &k), ERROR_SUCCESS);
    BYTE data[4096];
    DWORD size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(k, u"PendingFileRenameOperations", nullptr, nullptr, data, &size), ERROR_SUCCESS);
    RegCloseKey(k);
    std::string pending = winhost::Utf16ToUtf8(std::u16string(reinterpret_cast<char16_t*>(data), size / 2));
    EXPECT_NE(pending.find(copy), std::string::npos) << pending;
}

TEST_F(InstallerTest, ARepeatedInstallReportsAReinstallAndKeepsOneLinkOfEachKind) {
    ASSERT_EQ(Shipped().exitCode, 2);
    ASSERT_EQ(Shipped().exitCode, 2);
    std::string reports = ReadHostFile(root_ + "/drive_c/ProgramData/Velkan/reports.log");
    EXPECT_EQ(Count(reports, "/0 install"), 1u) << reports;
    EXPECT_EQ(Count(reports, "/1 install"), 1u) << reports;
    EXPECT_EQ(Count(reports, "/2 startinstall"), 2u) << reports;
    EXPECT_EQ(LinksIn(root_ + kQuickLaunch), 1u);
    EXPECT_EQ(LinksIn(root_ + kQuickLaunch + "/User Pinned/TaskBar"), 1u);
    EXPECT_EQ(LinksIn(root_ + "/drive_c/Users/Public/Desktop"), 1u);
    EXPECT_EQ(LinksIn(root_ + "/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/" + winhost::Utf16ToUtf8(kName)), 3u);
}

TEST_F(InstallerTest, TheSubSalesIdentifierComesFromTheInstallersName) {
    struct {
        std::string name;
        std::string stored;  // "" for no file
    } cases[] = {
        {"setup+12345.exe", "VK1:" },
        {"setup.exe", ""},
        {"setup+.exe", ""},
    };
    for (const auto& c : cases) {
        std::string copy = work_ + "/" + c.name;
        std::filesystem::copy_file(SETUP_SHIPPED, copy, std::filesystem::copy_options::overwrite_existing);
        std::string folder = root_ + "/drive_c/Program Files (x86)/velkan_kdrn";
        std::filesystem::remove(folder + "/config/subSalesID.txt");
        ASSERT_EQ(Start(copy, {}, work_).exitCode, 2);
        std::string stored = ReadHostFile(folder + "/config/subSalesID.txt");
        if (c.stored.empty()) {
            EXPECT_EQ(stored, "<missing>") << c.name;
        } else {
            // "12345" XOR (0x5A + index): 0x31^0x5A=6B, 0x32^0x5B=69, 0x33^0x5C=6F, 0x34^0x5D=69, 0x35^0x5E=6B
            EXPECT_EQ(stored, "VK1:6B696F696B") << c.name;
        }
    }
}

TEST_F(InstallerTest, ShortcutChoiceZeroLeavesOnlyTheStartMenuGroup) {
    const std::string folder = root_ + "/drive_c/Games/NoLinks";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(RECORDER_PROGRAM, folder + "/RIRaver64.exe");
    ASSERT_EQ(Wizard({"/s", "x", "C:\\Games\\NoLinks", "0", "0"}).exitCode, 2);
    EXPECT_EQ(LinksIn(root_ + "/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/" + winhost::Utf16ToUtf8(kName)), 3u);
    EXPECT_EQ(LinksIn(root_ + kQuickLaunch), 0u);
    EXPECT_EQ(LinksIn(root_ + kQuickLaunch + "/User Pinned/TaskBar"), 0u);
    EXPECT_EQ(LinksIn(root_ + "/drive_c/Users/Public/Desktop"), 0u);
    EXPECT_EQ(ReadHostFile(root_ + "/drive_c/recorder.log"), "<missing>");  // no icon program

    ASSERT_EQ(Wizard({"/s", "x", "C:\\Games\\NoLinks", "0", "1"}).exitCode, 2);
    EXPECT_EQ(LinksIn(root_ + "/drive_c/Users/Public/Desktop"), 1u);
    EXPECT_NE(ReadHostFile(root_ + "/drive_c/recorder.log").find("RIRaver64.exe\" -install_velkan_icon_animation "),
              std::string::npos);
}

}  // namespace
