// Another process holding the machine's registry.db in a write transaction: the sqlite3 command
// inside BEGIN EXCLUSIVE, until Release (or the end of the object).
#pragma once

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

class StoreLock {
public:
    explicit StoreLock(const std::string& machineRoot) : flag_(machineRoot + "/locked.flag") {
        std::string command = "sqlite3 '" + machineRoot + "/registry.db' >/dev/null";
        pipe_ = popen(command.c_str(), "w");
        if (!pipe_) return;
        std::fprintf(pipe_, "BEGIN EXCLUSIVE;\n.shell touch '%s'\n", flag_.c_str());
        std::fflush(pipe_);
        for (int i = 0; i < 500 && !std::filesystem::exists(flag_); ++i) usleep(10000);
    }
    ~StoreLock() { Release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Whether the lock was taken (the command ran past BEGIN EXCLUSIVE).
    bool Holding() const { return pipe_ && std::filesystem::exists(flag_); }
    void Release() {
        if (!pipe_) return;
        std::fputs("COMMIT;\n", pipe_);
        pclose(pipe_);
        pipe_ = nullptr;
    }

    static bool CommandExists() { return std::system("command -v sqlite3 >/dev/null 2>&1") == 0; }

private:
    std::string flag_;
    FILE* pipe_ = nullptr;
};
