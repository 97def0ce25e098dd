// winhost: looks into and works on a simulated Windows machine folder (WINHOST_ROOT).
#include <cstdio>
#include <cstring>
#include <vector>
#include "commands.h"

namespace {
std::vector<WinhostCommand>& Commands() {
    static std::vector<WinhostCommand> commands;
    return commands;
}

void Usage() {
    std::fprintf(stderr, "usage: winhost COMMAND [ARGS...]\n\nThe machine folder is $WINHOST_ROOT (or the default one).\n\ncommands:\n");
    for (auto& c : Commands()) std::fprintf(stderr, "  %s\n", c.usage);
}
}  // namespace

WinhostCommandRegistration::WinhostCommandRegistration(const WinhostCommand& command) { Commands().push_back(command); }

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Usage();
        return argc < 2 ? 2 : 0;
    }
    for (auto& c : Commands()) {
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(argc - 2, argv + 2);
    }
    std::fprintf(stderr, "winhost: unknown command '%s'\n", argv[1]);
    Usage();
    return 2;
}
