// The forms the worker gives the install path.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "install_worker.h"

namespace {

struct PathFormCase {
    const char* input;
    const char* forward;
    const char* folderCopy;
    const char* final;
};

TEST(PathFormTest, ForwardAndFinalForms) {
    const PathFormCase cases[] = {
        {"C:\\Games\\velkan_kdrn\\", "C:/Games/velkan_kdrn/", "C:\\Games\\velkan_kdrn\\", "C:\\Games\\velkan_kdrn"},
        {"D:\\velkan   ", "D:/velkan/", "D:\\velkan", "D:\\velkan"},
        {"C:/mixed\\seps", "C:/mixed/seps/", "C:\\mixed\\seps", "C:\\mixed\\seps"},
        {"\\\\server\\share", "//server/share/", "\\\\server\\share", "\\\\server\\share"},
        // A double-byte character whose second byte is 0x5C stays whole, also at the end.
        {"C:\\\x95\x5c\\v", "C:/\x95\x5c/v/", "C:\\\x95\x5c\\v", "C:\\\x95\x5c\\v"},
        {"C:\\\x95\x5c", "C:/\x95\x5c/", "C:\\\x95\x5c", "C:\\\x95\x5c"},
        // A separator after a character whose second byte is 128 or more is still a separator.
        {"D:\\\xd3\xce\xcf\xb7\\velkan", "D:/\xd3\xce\xcf\xb7/velkan/", "D:\\\xd3\xce\xcf\xb7\\velkan", "D:\\\xd3\xce\xcf\xb7\\velkan"},
        {"C:\\", "C:/", "C:\\", "C:"},
    };
    for (const auto& c : cases) {
        char path[260] = {};
        char copy[260] = {};
        std::strcpy(path, c.input);
        TrimTrailingBlanks(path);
        ToForwardForm(path, copy);
        EXPECT_STREQ(path, c.forward) << c.input;
        EXPECT_STREQ(copy, c.folderCopy) << c.input;
        ToFinalForm(path);
        EXPECT_STREQ(path, c.final) << c.input;
    }
}

TEST(PathFormTest, TrimmingNeverRemovesTheFirstCharacter) {
    char path[260] = "    ";
    TrimTrailingBlanks(path);
    EXPECT_STREQ(path, " ");
}

}  // namespace
