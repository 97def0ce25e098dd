// Code page 936 both ways, and UTF-8.
#include "machine_fixture.h"

namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string ToAnsi(const std::u16string& text, BOOL* usedDefault = nullptr) {
    char buffer[256];
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), buffer, sizeof buffer, nullptr, usedDefault);
    return std::string(buffer, static_cast<size_t>(n));
}

std::u16string FromAnsi(const std::string& bytes) {
    WCHAR buffer[256];
    int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), buffer, 256);
    return std::u16string(buffer, static_cast<size_t>(n));
}

TEST(CodePageTest, ChineseTextRoundTrips) {
    std::u16string name = u"Kedran专版_Velkan网游加速器";
    std::string ansi = ToAnsi(name);
    EXPECT_EQ(Hex(ansi), "4b656472616ed7a8b0e65f56656c6b616ecdf8d3cebcd3cbd9c6f7");
    EXPECT_EQ(FromAnsi(ansi), name);
    EXPECT_EQ(GetACP(), 936u);
}

TEST(CodePageTest, CharactersWithoutAMappingBecomeQuestionMarks) {
    BOOL used = FALSE;
    EXPECT_EQ(ToAnsi(u"D:\\\u0E01\U0001F600x", &used), "D:\\??x");
    EXPECT_TRUE(used);
    used = TRUE;
    EXPECT_EQ(ToAnsi(u"\u20AC", &used), "\x80");  // the euro sign has a place in 936
    EXPECT_FALSE(used);
}

TEST(CodePageTest, SecondBytesMayLookLikeSeparators) {
    // Many characters of code page 936 have 0x5C, the backslash, as their second byte.
    std::string withBackslash = "\x95\x5c";
    std::u16string wide = FromAnsi(withBackslash);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(ToAnsi(wide), withBackslash);
    EXPECT_TRUE(IsDBCSLeadByte(0x95));
    EXPECT_FALSE(IsDBCSLeadByte('\\'));
}

TEST(CodePageTest, BufferSizesAreChecked) {
    int needed = WideCharToMultiByte(CP_ACP, 0, u"网游", -1, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(needed, 5);  // two double-byte characters and the terminator
    char small[3];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"网游", -1, small, sizeof small, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    WCHAR wide[2];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePageTest, Utf8BothWays) {
    WCHAR wide[16];
    int n = MultiByteToWideChar(CP_UTF8, 0, "游\xF0\x9F\x98\x80", -1, wide, 16);
    EXPECT_EQ(n, 4);  // one BMP character, a surrogate pair, the terminator
    char back[16];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, sizeof back, nullptr, nullptr), 8);
    EXPECT_STREQ(back, "游\xF0\x9F\x98\x80");
}

}  // namespace
