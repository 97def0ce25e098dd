// A fresh, empty machine folder for each test case, removed afterwards. The current folder is
// set to the machine's C:\ so relative paths stay inside it.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include "win32.h"

// The bytes of UTF-16 text, without a terminator.
inline std::string Utf16Data(const std::u16string& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2);
}

// The bytes of a REG_SZ value written from NUL-terminated text without counting the terminator:
// the registry stores the terminator as well.
inline std::string RegStringData(const std::u16string& s) { return Utf16Data(s) + std::string(2, '\0'); }

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Host path of a Windows path of this machine (C:\a\b -> <root>/drive_c/a/b).
    std::string Host(const std::u16string& windowsPath) const;
    // Writes machine.ini before the machine is first used; call at the start of a test.
    void WriteMachineIni(const std::string& text);
    // Whole file as bytes, or "<missing>".
    static std::string ReadHostFile(const std::string& hostPath);
    static void WriteHostFile(const std::string& hostPath, const std::string& bytes);

    std::string root_;
};
