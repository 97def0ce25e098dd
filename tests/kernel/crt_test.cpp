// The runtime's shared text-mode streams and the command-line rules.
#include <vector>
#include "machine_fixture.h"
#include "winhost/host.h"

namespace {

class StreamTest : public MachineTest {};

TEST_F(StreamTest, TextModeWritesCarriageReturnLineFeed) {
    FILE* f = _fsopen("C:\\Windows\\t.log", "w", _SH_DENYNO);
    ASSERT_NE(f, nullptr);
    std::fputs("first\nsecond\n", f);
    std::fclose(f);
    f = _fsopen("C:\\Windows\\t.log", "a", _SH_DENYNO);
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "third %d\n", 3);
    std::fclose(f);
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Windows\\t.log")), "first\r\nsecond\r\nthird 3\r\n");
    f = _wfsopen(u"C:\\Windows\\t.log", u"rb", _SH_DENYNO);
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "first\r\n");
    std::fclose(f);
}

TEST_F(StreamTest, SharedOpensCoexistAndWriteModeStartsAnew) {
    FILE* a = _fsopen("C:\\shared.log", "a", _SH_DENYNO);
    FILE* b = _fsopen("C:\\shared.log", "a", _SH_DENYNO);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::fputs("a\n", a);
    std::fflush(a);
    std::fputs("b\n", b);
    std::fclose(b);
    std::fclose(a);
    EXPECT_EQ(ReadHostFile(Host(u"C:\\shared.log")), "a\r\nb\r\n");
    FILE* w = _fsopen("C:\\shared.log", "w", _SH_DENYNO);
    std::fclose(w);
    EXPECT_EQ(ReadHostFile(Host(u"C:\\shared.log")), "");
}

TEST_F(StreamTest, ReadOnlyFilesDoNotOpenForWriting) {
    WriteHostFile(Host(u"C:\\ro.log"), "x");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.log", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(_fsopen("C:\\ro.log", "a", _SH_DENYNO), nullptr);
    EXPECT_EQ(_fsopen("C:\\missing\\x.log", "w", _SH_DENYNO), nullptr);
}

struct ArgvCase {
    const char16_t* line;
    std::vector<std::u16string> args;
};

TEST(CommandLineTest, SplitsAsTheRuntimeDoes) {
    const ArgvCase cases[] = {
        {u"setup.exe /s x D:\\Games", {u"setup.exe", u"/s", u"x", u"D:\\Games"}},
        {u"\"C:\\Program Files\\a.exe\" \"two words\" x", {u"C:\\Program Files\\a.exe", u"two words", u"x"}},
        {u"a.exe \"\" b", {u"a.exe", u"", u"b"}},
        {u"a.exe a\\\\\\\"b c\\\\\"d e\"", {u"a.exe", u"a\\\"b", u"c\\d e"}},
        {u"a.exe C:\\dir\\ \"q\\\\\"", {u"a.exe", u"C:\\dir\\", u"q\\"}},
        {u"a.exe \"say \"\"hi\"\"\"", {u"a.exe", u"say \"hi\""}},
        {u"a.exe   spaced\ttabs  ", {u"a.exe", u"spaced", u"tabs"}},
    };
    for (const auto& c : cases) {
        int argc = 0;
        LPWSTR* argv = CommandLineToArgvW(c.line, &argc);
        ASSERT_NE(argv, nullptr);
        std::vector<std::u16string> got(argv, argv + argc);
        EXPECT_EQ(got, c.args) << winhost::Utf16ToUtf8(c.line);
        LocalFree(argv);
    }
}

TEST(CommandLineTest, WideIntegers) {
    EXPECT_EQ(_wtoi(u"1"), 1);
    EXPECT_EQ(_wtoi(u" -12x"), -12);
    EXPECT_EQ(_wtoi(u"word"), 0);
    EXPECT_EQ(_wtoi(u"99999999999"), 2147483647);
}

}  // namespace
