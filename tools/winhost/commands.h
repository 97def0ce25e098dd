// The subcommands of the winhost tool. Each takes the arguments after its own name.
#pragma once

struct WinhostCommand {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);
};

// Each *_command.cpp registers its command at start-up.
struct WinhostCommandRegistration {
    explicit WinhostCommandRegistration(const WinhostCommand& command);
};
