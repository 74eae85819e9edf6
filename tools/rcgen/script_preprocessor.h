// The part of the C preprocessor that resource scripts use: comments, #include "file",
// object-like #define, #ifdef / #ifndef / #else / #endif and #pragma (ignored).
#pragma once

#include <map>
#include <string>
#include <vector>

struct SourceLine {
    std::string text;
    std::string file;
    int line = 0;
};

struct PreprocessedScript {
    std::vector<SourceLine> lines;                // script lines with directives and comments removed
    std::map<std::string, std::string> macros;    // name -> replacement text
    std::string error;                            // "file:line: message", empty on success
};

// Reads `path` and everything it includes; includes are looked up beside the including file and
// then in `includeDirs`. `predefined` holds the macros defined before the first line.
PreprocessedScript preprocessScript(const std::string& path, const std::vector<std::string>& includeDirs,
                                    const std::map<std::string, std::string>& predefined);

// The first existing file `name` in `dirs` (or `name` itself when absolute); empty when none.
std::string findOnPath(const std::string& name, const std::vector<std::string>& dirs);
