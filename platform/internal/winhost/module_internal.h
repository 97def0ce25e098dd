// Modules as the kernel library keeps them; shared with the resource and process code.
#pragma once

#include <string>
#include "winhost/wintypes.h"

struct WinhostResourceDirectory;

namespace winhost {

struct Module {
    enum class Kind { Main, Builtin, Library } kind = Kind::Library;
    void* dl = nullptr;
    std::string hostPath;
    std::u16string windowsPath;
    const WinhostResourceDirectory* resources = nullptr;
    int references = 1;
};

// The module of a handle (null stands for the program), or null for a handle that is none.
Module* ModuleFromHandle(HMODULE handle);
HMODULE MainModuleHandle();
bool HostFileIsLoadedModule(const std::string& hostPath);

}  // namespace winhost
