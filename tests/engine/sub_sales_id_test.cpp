// The sub-sales identifier of this test program's own name, "subsales+4242".
#include <filesystem>
#include "sub_sales_id.h"
#include "test_manifest.h"

namespace {

class SubSalesTest : public EngineTest {
protected:
    void UseLibrary(const char* library) {
        std::filesystem::create_directories(root_ + "/drive_c/V");
        std::filesystem::copy_file(library, root_ + "/drive_c/V/js.dll", std::filesystem::copy_options::overwrite_existing);
    }
    std::string Stored() { return ReadHostFile(root_ + "/drive_c/V/config/subSalesID.txt"); }
};

TEST_F(SubSalesTest, TheEncodedIdentifierIsStoredInTheConfigFolder) {
    UseLibrary(ENCODER_LIBRARY);
    EXPECT_TRUE(WriteSubSalesId(u"C:\\V"));
    // "4242" XOR (0x5A + index): 0x34^0x5A=6E, 0x32^0x5B=69, 0x34^0x5C=68, 0x32^0x5D=6F
    EXPECT_EQ(Stored(), "VK1:6E69686F");
}

TEST_F(SubSalesTest, EncodersThatFailOrOverstateTheirOutputWriteNothing) {
    for (const char* library : {OVERSIZED_LIBRARY, FAILING_LIBRARY, NO_EXPORT_LIBRARY}) {
        UseLibrary(library);
        EXPECT_FALSE(WriteSubSalesId(u"C:\\V")) << library;
        EXPECT_EQ(Stored(), "<missing>") << library;
    }
}

TEST_F(SubSalesTest, WithoutTheLibraryNothingIsWritten) {
    std::filesystem::create_directories(root_ + "/drive_c/V");
    EXPECT_FALSE(WriteSubSalesId(u"C:\\V"));
    EXPECT_EQ(Stored(), "<missing>");
}

}  // namespace
