// Writing resources to files and the payload step.
#include <cstring>
#include <fstream>
#include <sstream>
#include "install_session.h"
#include "payload.h"
#include "test_manifest.h"

namespace {

class PayloadTest : public EngineTest {};

std::string SourceFile(const char* name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(PayloadTest, AResourceReplacesAnyEarlierFileExactly) {
    WriteHostFile(Host(u"C:\\out.bin"), std::string(200000, 'x'));
    EXPECT_TRUE(ExtractResourceToFile(5002, u"IVK", u"C:\\out.bin"));
    EXPECT_EQ(ReadHostFile(Host(u"C:\\out.bin")), SourceFile("two.bin"));
}

// The statistics reporter's temporary copy runs only when it still holds the carried program.
TEST_F(PayloadTest, AFileHoldsAResourceOnlyByteForByte) {
    ASSERT_TRUE(ExtractResourceToFile(5002, u"IVK", u"C:\\copy.bin"));
    std::string bytes = ReadHostFile(Host(u"C:\\copy.bin"));
    for (const std::string& content : {bytes, bytes.substr(0, bytes.size() - 1), bytes + "x",
                                       std::string(1, static_cast<char>(bytes[0] ^ 1)) + bytes.substr(1)}) {
        WriteHostFile(Host(u"C:\\copy.bin"), content);
        HANDLE file = CreateFileW(u"C:\\copy.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(FileHoldsResource(file, 5002, u"IVK"), content == bytes) << content.size();
        CloseHandle(file);
    }
}

TEST_F(PayloadTest, AMissingResourceLeavesAnEmptyFile) {
    WriteHostFile(Host(u"C:\\gone.dll"), "old bytes");
    EXPECT_TRUE(ExtractResourceToFile(5001, u"IVK", u"C:\\gone.dll"));
    EXPECT_EQ(ReadHostFile(Host(u"C:\\gone.dll")), "");
}

TEST_F(PayloadTest, AReadOnlyFileInTheWayStaysAndIsNotLogged) {
    WriteHostFile(Host(u"C:\\ro.txt"), "old");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(ExtractResourceToFile(5000, u"IVK", u"C:\\ro.txt"));
    EXPECT_EQ(ReadHostFile(Host(u"C:\\ro.txt")), "old");
    EXPECT_FALSE(ExtractResourceToFile(5001, u"IVK", u"C:\\ro.txt"));  // nor truncated when missing
    EXPECT_EQ(ReadHostFile(Host(u"C:\\ro.txt")), "old");
    EXPECT_FALSE(ExtractResourceToFile(5000, u"IVK", u"C:\\no\\folder.txt"));
    EXPECT_EQ(InstallLog(), "<missing>");
}

TEST_F(PayloadTest, ExtractPayloadWritesEveryEntryInItsFolder) {
    std::strcpy(InstallSession::installPath, "C:/Games/velkan_test/");
    ExtractPayload();
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\velkan_test\\one.txt")), SourceFile("one.txt"));
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\velkan_test\\missing.dll")), "");
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\velkan_test\\sub\\dir\\two.bin")), SourceFile("two.bin"));
    EXPECT_EQ(InstallLog(), "<missing>");
}

TEST_F(PayloadTest, AnEmptyTableWritesNothing) {
    PackageManifest empty = g_testManifest;
    empty.payloadFileTable = {0, nullptr};
    g_manifest = &empty;
    std::strcpy(InstallSession::installPath, "C:/Empty/");
    ExtractPayload();
    EXPECT_EQ(GetFileAttributesW(u"C:\\Empty"), INVALID_FILE_ATTRIBUTES);
    g_manifest = &g_testManifest;
}

TEST_F(PayloadTest, AFolderThatCannotBeMadeIsLoggedAndTheRestGoesOn) {
    std::strcpy(InstallSession::installPath, "C:/bad|name/");
    ExtractPayload();
    // One line per entry from the "/" pass; nothing was written.
    EXPECT_EQ(InstallLog(), "C:/bad|name   123\r\nC:/bad|name   123\r\nC:/bad|name   123\r\n");
}

}  // namespace
