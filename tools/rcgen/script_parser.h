// Reads the resource statements of a tokenized script: MENU, ACCELERATORS, DIALOG/DIALOGEX,
// ICON, VERSIONINFO and file resources of custom types, with numeric ids and numeric styles.
#pragma once

#include <string>
#include <vector>

#include "resource_script.h"
#include "script_lexer.h"

struct ParsedScript {
    ResourceScript script;
    std::string error;  // "file:line: message", empty on success
};

// Files named by ICON and custom resources are looked up on `fileDirs` (beside the script first).
ParsedScript parseScript(const std::vector<ScriptToken>& tokens, const std::vector<std::string>& fileDirs);
