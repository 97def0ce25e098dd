// winrc over arbitrary scripts: every script either compiles or stops with winrc's own error (a
// ScriptError naming where); any other exception, a crash or a sanitizer report is a fault.
// The script sits in a folder with a picture and an icon it may name ("p.png", "i.ico").
#include <fstream>
#include <set>
#include "compile_script.h"
#include "fuzz_support.h"

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseFreshMachine("fuzz-winrc");
    folder = getenv("WINHOST_ROOT");
    std::string mk = "mkdir -p '" + folder + "/inc'";
    if (std::system(mk.c_str()) != 0) std::abort();
    std::ofstream(folder + "/p.png", std::ios::binary) << "png";
    std::ofstream(folder + "/i.ico", std::ios::binary)
        << std::string("\0\0\1\0\1\0\1\1\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0abcd", 26);
    std::ofstream(folder + "/inc/defs.h") << "#define IDD_MAIN 100\n#define IDC_TEXT 0x10\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string script = folder + "/fuzz.rc";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::set<std::string> deps;
    try {
        std::string source = winrc::CompileScript(script, {folder + "/inc"}, folder + "/out.cpp", deps);
        FUZZ_CHECK(source.find("winhost_resources") != std::string::npos);
    } catch (const winrc::ScriptError& e) {
        FUZZ_CHECK(!e.where.empty() && !e.message.empty());
    }
    return 0;
}
