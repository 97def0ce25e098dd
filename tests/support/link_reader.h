// Reads a shell link back through the shell's own link object.
#pragma once

#include <string>

struct LinkFields {
    std::u16string target, arguments, folder;
    int show = 0;
};

LinkFields ReadLink(const std::u16string& path);
