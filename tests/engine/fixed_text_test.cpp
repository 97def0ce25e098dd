// The fixed buffers refuse what does not fit.
#include <gtest/gtest.h>
#include <cstring>
#include "fixed_text.h"

namespace {

TEST(FixedTextTest, FormatFitsOrLeavesEmpty) {
    char buffer[kNameBufferSize];
    EXPECT_TRUE(FormatFixed(buffer, sizeof buffer, "%s.lnk", "Velkan"));
    EXPECT_STREQ(buffer, "Velkan.lnk");
    std::string exact(59, 'x');  // 59 + ".lnk" = 63 bytes and the terminator
    EXPECT_TRUE(FormatFixed(buffer, sizeof buffer, "%s.lnk", exact.c_str()));
    std::string over(60, 'x');
    EXPECT_FALSE(FormatFixed(buffer, sizeof buffer, "%s.lnk", over.c_str()));
    EXPECT_STREQ(buffer, "");
}

TEST(FixedTextTest, AppendFitsOrLeavesTheBufferAsItWas) {
    char path[kPathBufferSize] = "C:\\Games";
    EXPECT_TRUE(AppendFixed(path, sizeof path, "\\velkan"));
    EXPECT_STREQ(path, "C:\\Games\\velkan");
    std::string big(kPathBufferSize - std::strlen(path), 'y');
    EXPECT_FALSE(AppendFixed(path, sizeof path, big.c_str()));
    EXPECT_STREQ(path, "C:\\Games\\velkan");
    big.pop_back();
    EXPECT_TRUE(AppendFixed(path, sizeof path, big.c_str()));
    EXPECT_EQ(std::strlen(path), kPathBufferSize - 1);
}

}  // namespace
