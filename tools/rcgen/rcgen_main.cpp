// tavrelle-rcgen: turns the program's resource script into a C++ source defining its resource
// table for the portable layer.
//   tavrelle-rcgen [-I DIR]... [-D NAME[=VALUE]]... [--header H] [--function F] SCRIPT.rc OUTPUT.cpp
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "script_lexer.h"
#include "script_parser.h"
#include "script_preprocessor.h"
#include "table_writer.h"

namespace {

// These defaults hold when an option is absent. RC_INVOKED starts in the map like a macro given
// with -D, so -D RC_INVOKED=0 replaces its value instead of adding a second entry.
struct Options {
    std::vector<std::string> includeDirs;
    std::map<std::string, std::string> macros{{"RC_INVOKED", "1"}};
    std::string header = "resources/embedded_resources.h";
    std::string function = "embeddedResourceTable";
    std::string script;
    std::string output;
};

int usage(const char* message) {
    if (message) std::fprintf(stderr, "tavrelle-rcgen: %s\n", message);
    std::fprintf(stderr,
                 "usage: tavrelle-rcgen [-I DIR]... [-D NAME[=VALUE]]... [--header H] [--function F] "
                 "SCRIPT.rc OUTPUT.cpp\n");
    return 2;
}

// Returns false on an unknown option, an option without its value, or anything but exactly two
// positional arguments; o may then be partly filled, so main leaves without using it.
bool parseArguments(int argc, char** argv, Options& o) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the value it takes, so that the loop does not read that argument again as
        // an option or a file name.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "-I" || a == "-D" || a == "--header" || a == "--function") {
            if (!value(v)) return false;
        } else if (a.size() > 2 && (a.rfind("-I", 0) == 0 || a.rfind("-D", 0) == 0)) {
            // The joined form: -Iinclude gives "include". A bare -I was caught above and takes the
            // next argument.
            v = a.substr(2);
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            positional.push_back(a);
            continue;
        }
        if (a.rfind("-I", 0) == 0) {
            o.includeDirs.push_back(v);
        } else if (a.rfind("-D", 0) == 0) {
            // Only the first '=' separates: A=B=C defines A as "B=C", A= defines it as empty text,
            // and A alone as "1".
            const auto eq = v.find('=');
            o.macros[v.substr(0, eq)] = eq == std::string::npos ? "1" : v.substr(eq + 1);
        } else if (a == "--header") {
            o.header = v;
        } else {
            o.function = v;
        }
    }
    if (positional.size() != 2) return false;
    o.script = positional[0];
    o.output = positional[1];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArguments(argc, argv, o)) return usage(nullptr);

    // Each stage needs the complete result of the one before, so the first error text ends the run
    // with status 1.
    const PreprocessedScript pre = preprocessScript(o.script, o.includeDirs, o.macros);
    if (!pre.error.empty()) {
        std::fprintf(stderr, "tavrelle-rcgen: %s\n", pre.error.c_str());
        return 1;
    }
    const ScriptTokens tokens = tokenizeScript(pre);
    if (!tokens.error.empty()) {
        std::fprintf(stderr, "tavrelle-rcgen: %s\n", tokens.error.c_str());
        return 1;
    }
    // The script's own directory goes in front of the -I directories: res/app.rc puts "res" first.
    std::vector<std::string> fileDirs{std::filesystem::path(o.script).parent_path().string()};
    fileDirs.insert(fileDirs.end(), o.includeDirs.begin(), o.includeDirs.end());
    const ParsedScript parsed = parseScript(tokens.tokens, fileDirs);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tavrelle-rcgen: %s\n", parsed.error.c_str());
        return 1;
    }

    // Written to memory first so that a failure leaves no half-written source behind.
    std::ostringstream source;
    std::string error;
    if (!writeResourceTable(parsed.script, o.header, o.function, source, error)) {
        std::fprintf(stderr, "tavrelle-rcgen: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
    out << source.str();
    // Closing flushes the buffered text, so the test of the stream must come after it to notice a
    // write that fails only then, as on a full disk.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tavrelle-rcgen: cannot write %s\n", o.output.c_str());
        return 2;
    }
    return 0;
}
