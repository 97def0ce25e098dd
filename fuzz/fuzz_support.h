// Small helpers the fuzz targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "win32.h"

// Stops the run with a message: libFuzzer keeps the input that got here as a crash.
#define FUZZ_CHECK(cond)                                                                \
    do {                                                                                \
        if (!(cond)) {                                                                  \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                               \
        }                                                                               \
    } while (0)

// The input's bytes as UTF-16 code units (little-endian pairs; an odd last byte is dropped).
inline std::basic_string<WCHAR> WideUnits(const uint8_t* data, size_t size) {
    std::basic_string<WCHAR> text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<WCHAR>(data[i] | (data[i + 1] << 8)));
    return text;
}

// A fresh machine folder for this fuzzing process, on memory when /dev/shm exists so the
// registry's synchronous writes stay cheap. Left behind on exit (a fuzzer ends by signal or crash).
inline void UseFreshMachine(const char* name) {
    std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/") + name + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) std::abort();
    std::string root = std::string(buffer.data()) + "/machine";
    setenv("WINHOST_ROOT", root.c_str(), 1);
}
