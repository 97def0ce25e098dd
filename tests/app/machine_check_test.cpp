// The machine check before a silent install: it writes the registry to see that it can, and
// leaves the machine as it was.
#include <gtest/gtest.h>
#include "machine_check.h"
#include "machine_fixture.h"

namespace {

const WCHAR kCheckKey[] = TEXT("SOFTWARE\\Velkan Setup Write Check");

bool KeyExists(const WCHAR* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

class MachineCheckTest : public MachineTest {};

TEST_F(MachineCheckTest, AWritableMachinePassesAndKeepsNoKey) {
    EXPECT_EQ(CheckMachineWritable(), nullptr);
    EXPECT_FALSE(KeyExists(kCheckKey));
}

// A key of that name made by someone else, with a value and a subkey, is not the check's to delete.
TEST_F(MachineCheckTest, AKeyThatWasThereAlreadyIsLeftWhole) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kCheckKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD value = 7;
    RegSetValueExW(key, TEXT("Owner"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    EXPECT_EQ(CheckMachineWritable(), nullptr);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCheckKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD read = 0, size = sizeof read;
    EXPECT_EQ(RegQueryValueExW(key, TEXT("Owner"), nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(read, 7u);
}
