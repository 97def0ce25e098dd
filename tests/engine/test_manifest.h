// A small manifest for the engine tests, and helpers to look at what the engine did.
#pragma once

#include <string>
#include "package_manifest.h"
#include "machine_fixture.h"

extern PackageManifest g_testManifest;

class EngineTest : public MachineTest {
protected:
    void SetUp() override;
    // The install log as stored (code page 936, CR LF).
    std::string InstallLog() const;
    // A registry value's type and bytes, or "<missing>".
    static std::string RegistryValue(HKEY root, const char16_t* key, const char16_t* name, DWORD* type = nullptr);
};
