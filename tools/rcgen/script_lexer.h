// Tokens of a preprocessed resource script, with object-like macros expanded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script_preprocessor.h"

struct ScriptToken {
    enum class Kind { Identifier, Number, String, Comma, Pipe, Begin, End, Other };
    Kind kind = Kind::Other;
    std::string text;         // identifier spelling, or the decoded string literal
    std::uint32_t value = 0;  // number value
    std::string file;
    int line = 0;
};

struct ScriptTokens {
    std::vector<ScriptToken> tokens;
    std::string error;  // "file:line: message", empty on success
};

// Splits the lines into tokens. String literals have their escapes (\t, \n, \\, \", \ooo, \xhh)
// and doubled quotes decoded; BEGIN/END and braces become Begin and End.
ScriptTokens tokenizeScript(const PreprocessedScript& script);
