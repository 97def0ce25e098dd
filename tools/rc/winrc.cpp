// winrc: compiles a resource script (the subset of the Windows .rc language this project uses)
// into a C++ source that links the resources into a program. File resources are pulled in with
// the assembler's .incbin, so they sit in the image's read-only data and are never copied at run
// time; dialog templates and icon groups are compiled to their Windows binary forms.
//
// Understood: // and /* */ comments; #include "file", #define NAME value, #ifdef/#ifndef/#else/
// #endif, #pragma (ignored), LANGUAGE (ignored); `name TYPE "file"` for any type (a number, a
// quoted string or a bare word such as PNG or IVK, with the standard words mapped to their
// numbers); ICON (split into RT_ICON images and an RT_GROUP_ICON directory); DIALOG and DIALOGEX
// with STYLE, EXSTYLE, CAPTION, FONT, CLASS and CONTROL/LTEXT/CTEXT/RTEXT/EDITTEXT/PUSHBUTTON/
// DEFPUSHBUTTON lines.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include "compile_script.h"

namespace {
[[noreturn]] void Die(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "winrc: %s: %s\n", where.c_str(), message.c_str());
    std::exit(1);
}
std::string DepEscape(const std::string& path) {
    std::string s;
    for (char c : path) {
        if (c == ' ' || c == '#') s += '\\';
        if (c == '$') s += '$';
        s += c;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> includes;
    std::string output, depfile, script;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-I" && i + 1 < argc) {
            includes.push_back(argv[++i]);
        } else if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "--depfile" && i + 1 < argc) {
            depfile = argv[++i];
        } else if (!a.empty() && a[0] != '-') {
            script = a;
        } else {
            std::fprintf(stderr, "usage: winrc [-I dir]... -o out.cpp [--depfile out.d] script.rc\n");
            return 2;
        }
    }
    if (output.empty() || script.empty()) {
        std::fprintf(stderr, "usage: winrc [-I dir]... -o out.cpp [--depfile out.d] script.rc\n");
        return 2;
    }
    std::set<std::string> deps;
    std::string text;
    try {
        text = winrc::CompileScript(script, includes, output, deps);
    } catch (const winrc::ScriptError& e) {
        Die(e.where, e.message);
    }
    {
        std::ofstream o(output, std::ios::binary);
        o << text;
        if (!o) Die(output, "cannot write");
    }
    if (!depfile.empty()) {
        std::ofstream d(depfile);
        d << DepEscape(output) << ":";
        for (auto& dep : deps) d << " \\\n  " << DepEscape(dep);
        d << "\n";
    }
    return 0;
}
