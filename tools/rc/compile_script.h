// The resource compiler as a function, for winrc and its fuzz target.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace winrc {

// A fault in a script or in a file it names; `where` is "file:line" (or a file alone).
struct ScriptError {
    std::string where;
    std::string message;
};

// Compiles `script` (files it includes are looked for beside it, then in `includes`) into the C++
// source of its resource table; `output` is the name that source will have (it seeds the symbols).
// Every file read is added to `deps`. Any fault of the script throws ScriptError.
std::string CompileScript(const std::string& script, const std::vector<std::string>& includes, const std::string& output,
                          std::set<std::string>& deps);

}  // namespace winrc
