// The uninstall record and the Add/Remove Programs entry.
#include <cstring>
#include "install_session.h"
#include "uninstall_record.h"
#include "winhost/host.h"
#include "test_manifest.h"
#include "uninstall_entry.h"

namespace {

class UninstallTest : public EngineTest {};

std::string Field(const std::string& record, size_t offset, size_t size) { return record.substr(offset, size); }

std::string Padded(const std::string& text, size_t size) { return text + std::string(size - text.size(), '\0'); }

TEST_F(UninstallTest, RecordLayout) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Velkan", nullptr));
    WriteUninstallRecord(u"C:\\Velkan");
    std::string record = ReadHostFile(Host(u"C:\\Velkan\\uninstall.dat"));
    ASSERT_EQ(record.size(), 192u + 128u * 5u);
    EXPECT_EQ(Field(record, 0, 64), Padded("Velkan Test Link.lnk", 64));
    EXPECT_EQ(Field(record, 64, 128), Padded("Velkan Test", 128));
    EXPECT_EQ(Field(record, 192, 128), Padded("tst_std/1.0.0.1", 128));
    EXPECT_EQ(Field(record, 192 + 128, 128), Padded("VersionCollect.exe tst_std/1.0.0.1 uninstall", 128));
    EXPECT_EQ(Field(record, 192 + 128 * 4, 128), Padded("RIRaver64.exe uninstall_icon", 128));
    EXPECT_EQ(InstallLog(), "C:\\Velkan\\uninstall.dat\r\ncreate file succeed\r\n");
}

TEST_F(UninstallTest, AnEarlierRecordIsReplacedAndTheLogStartsAnew) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Velkan", nullptr));
    WriteHostFile(Host(u"C:\\Velkan\\uninstall.dat"), std::string(5000, 'o'));
    WriteHostFile(root_ + "/drive_c/Windows/install.log", "earlier lines\r\n");
    WriteUninstallRecord(u"C:\\Velkan");
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Velkan\\uninstall.dat")).size(), 832u);
    EXPECT_EQ(InstallLog(), "path file exit\r\nC:\\Velkan\\uninstall.dat\r\ncreate file succeed\r\n");
}

TEST_F(UninstallTest, ARecordThatCannotBeCreatedIsLogged) {
    WriteUninstallRecord(u"C:\\NoSuchFolder");
    EXPECT_EQ(InstallLog(), "C:\\NoSuchFolder\\uninstall.dat\r\nopen failed\r\nerror code   3\r\n");
}

TEST_F(UninstallTest, LongTextsKeepTheirTerminators) {
    PackageManifest longNames = g_testManifest;
    std::string display(200, 'd');
    std::string link(100, 'l');
    longNames.displayName = display.c_str();
    longNames.shortcutName = link.c_str();
    g_manifest = &longNames;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Velkan", nullptr));
    WriteUninstallRecord(u"C:\\Velkan");
    g_manifest = &g_testManifest;
    std::string record = ReadHostFile(Host(u"C:\\Velkan\\uninstall.dat"));
    ASSERT_EQ(record.size(), 832u);
    EXPECT_EQ(Field(record, 0, 64), std::string(64, '\0'));  // a name that does not fit is not cut
    EXPECT_EQ(Field(record, 64, 128), std::string(127, 'd') + '\0');
}

const char16_t kUninstallKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velkan Test";
const char16_t kRunKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST_F(UninstallTest, EntryValuesQuoteThePaths) {
    std::strcpy(InstallSession::installPath, "C:\\Program Files\\velkan_kdrn");
    InstallSession::autoRun = true;
    WriteUninstallEntry();
    struct {
        const char16_t* key;
        const char16_t* name;
        const char16_t* value;
    } expected[] = {
        {kUninstallKey, u"DisplayName", u"Velkan Test"},
        {kUninstallKey, u"InstallLocation", u"C:\\Program Files\\velkan_kdrn"},
        {kUninstallKey, u"UninstallString", u"\"C:\\Program Files\\velkan_kdrn\\Uninstall.exe\""},
        {kUninstallKey, u"QuietUninstallString", u"\"C:\\Program Files\\velkan_kdrn\\Uninstall.exe\" -s"},
        {kUninstallKey, u"DisplayIcon", u"C:\\Program Files\\velkan_kdrn\\velkan.exe"},
        {kUninstallKey, u"Publisher", u"Test Publisher"},
        {kUninstallKey, u"URLInfoAbout", u"https://www.velkan.example/"},
        {kUninstallKey, u"URLUpdateInfo", u"https://www.velkan.example/"},
        {kUninstallKey, u"HelpLink", u"https://www.velkan.example/"},
        {u"SOFTWARE\\quorl\\velkan", u"path", u"C:\\Program Files\\velkan_kdrn\\velkan.exe"},
        {kRunKey, u"velkan", u"\"C:\\Program Files\\velkan_kdrn\\velkan.exe\""},
    };
    for (const auto& e : expected)
        EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, e.key, e.name), RegStringData(e.value)) << winhost::Utf16ToUtf8(e.name);
    // The 32-bit program's keys sit in the 32-bit view of the x64 machine.
    HKEY raw = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node\\quorl\\velkan", 0, KEY_READ | KEY_WOW64_64KEY, &raw),
              ERROR_SUCCESS);
    if (raw) RegCloseKey(raw);
    // Every value logs its two lines, eleven values in all.
    std::string log = InstallLog();
    size_t lines = 0;
    for (size_t p = log.find("len :"); p != std::string::npos; p = log.find("len :", p + 1)) ++lines;
    EXPECT_EQ(lines, 11u);
}

TEST_F(UninstallTest, WithoutAutoRunTheRunValueIsNeitherWrittenNorRemoved) {
    std::strcpy(InstallSession::installPath, "D:\\velkan");
    InstallSession::autoRun = false;
    WriteUninstallEntry();
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kRunKey, u"velkan"), "<missing>");
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, kRunKey, &run), ERROR_SUCCESS);
    RegSetValueExW(run, u"velkan", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"old"), 6);
    RegCloseKey(run);
    WriteUninstallEntry();
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kRunKey, u"velkan"), RegStringData(u"old"));
}

TEST_F(UninstallTest, ASecondInstallOverwritesTheValuesInPlace) {
    std::strcpy(InstallSession::installPath, "C:\\First");
    WriteUninstallEntry();
    std::strcpy(InstallSession::installPath, "C:\\Second");
    WriteUninstallEntry();
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, u"InstallLocation"), RegStringData(u"C:\\Second"));
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\quorl\\velkan", u"path"), RegStringData(u"C:\\Second\\velkan.exe"));
}

TEST_F(UninstallTest, LongestInstallPathStillFitsEveryValue) {
    int longest = MaxInstallPathLength();
    EXPECT_EQ(longest, 259 - static_cast<int>(std::strlen("\"\\Uninstall.exe\" -s")));
    std::string path = "C:\\" + std::string(static_cast<size_t>(longest) - 3, 'p');
    std::strcpy(InstallSession::installPath, path.c_str());
    WriteUninstallEntry();
    std::string quiet = RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, u"QuietUninstallString");
    EXPECT_EQ(quiet.size() / 2, 260u);  // 259 characters and the terminator the registry adds
}

}  // namespace
