/*
 * Flattens a script and the files it includes into one list of lines, each tagged with its file
 * and line number. Comments are stripped from a file's whole text first, then its lines are
 * walked: directives are acted on and the other kept lines are appended to a shared result. An
 * #include runs the same walk in place, so included lines land where the directive stood and
 * macros defined there are known to what follows. Macros are not substituted into the lines but
 * returned beside them. The first failure sets the error and unwinds the nested runs.
 */
#include "script_preprocessor.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int maximumIncludeDepth = 16;  // deeper nesting means an include cycle

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Replaces comments by blanks (keeping line breaks) and leaves string literals alone.
std::string stripComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    enum class Mode { Code, String, LineComment, BlockComment } mode = Mode::Code;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (mode) {
        case Mode::Code:
            if (c == '"') mode = Mode::String;
            if (c == '/' && next == '/') { mode = Mode::LineComment; out += ' '; ++i; continue; }
            if (c == '/' && next == '*') { mode = Mode::BlockComment; out += ' '; ++i; continue; }
            out += c;
            break;
        case Mode::String:
            // An escaped pair is copied whole, so \" does not end the string. A line break ends it
            // even without a closing quote, which keeps a stray quote from hiding comments on
            // later lines.
            if (c == '\\' && next != '\0' && next != '\n') { out += c; out += next; ++i; continue; }
            if (c == '"' || c == '\n') mode = Mode::Code;
            out += c;
            break;
        case Mode::LineComment:
            if (c == '\n') { mode = Mode::Code; out += c; }
            break;
        case Mode::BlockComment:
            if (c == '*' && next == '/') { mode = Mode::Code; ++i; continue; }
            // Line breaks inside the comment survive, so line numbers counted on the stripped text
            // still match the file.
            if (c == '\n') out += c;
            break;
        }
    }
    return out;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

struct Preprocessor {
    const std::vector<std::string>& includeDirs;
    PreprocessedScript result;

    bool fail(const std::string& file, int line, const std::string& message) {
        result.error = file + ":" + std::to_string(line) + ": " + message;
        return false;
    }

    bool run(const std::string& path, int depth) {
        if (depth > maximumIncludeDepth) return fail(path, 0, "includes nested too deeply");
        std::string raw;
        if (!readFile(path, raw)) return fail(path, 0, "cannot read the file");
        std::istringstream lines(stripComments(raw));

        // One entry per open conditional: whether its lines are kept.
        std::vector<bool> keep;
        // For each open conditional, whether the code around it was kept. Grows and shrinks
        // together with keep; #else needs it, since flipping keep alone would switch on a branch
        // nested in a skipped one.
        std::vector<bool> parentKeep;
        auto active = [&] { return keep.empty() || keep.back(); };

        std::string text;
        int lineNo = 0;
        while (std::getline(lines, text)) {
            ++lineNo;
            // Joined continuation lines count as the line they start on.
            const int startLine = lineNo;
            // The next line is appended with nothing in between. A backslash on the last line of
            // the file is just dropped.
            while (!text.empty() && text.back() == '\\') {
                text.pop_back();
                std::string more;
                if (!std::getline(lines, more)) break;
                ++lineNo;
                text += more;
            }
            const std::string t = trim(text);
            if (t.empty() || t[0] != '#') {
                if (active()) result.lines.push_back({text, path, startLine});
                continue;
            }
            std::istringstream d(t.substr(1));
            std::string directive;
            d >> directive;
            std::string rest;
            std::getline(d, rest);
            rest = trim(rest);

            if (directive == "ifdef" || directive == "ifndef") {
                const bool defined = result.macros.count(rest) != 0;
                // Must come before the push onto keep, because active() reads the top of that
                // stack.
                parentKeep.push_back(active());
                keep.push_back(active() && (directive == "ifdef" ? defined : !defined));
            } else if (directive == "else") {
                if (keep.empty()) return fail(path, startLine, "#else without #ifdef");
                keep.back() = parentKeep.back() && !keep.back();
            } else if (directive == "endif") {
                if (keep.empty()) return fail(path, startLine, "#endif without #ifdef");
                keep.pop_back();
                parentKeep.pop_back();
            } else if (!active()) {
                continue;
            } else if (directive == "define") {
                std::istringstream r(rest);
                std::string name;
                r >> name;
                // Only the first word is checked, so "F(x)" is refused while "A (1)" defines A as
                // "(1)". A name without a value is stored with empty text and still counts as
                // defined.
                if (name.empty() || name.find('(') != std::string::npos)
                    return fail(path, startLine, "only object-like #define is supported");
                std::string value;
                std::getline(r, value);
                result.macros[name] = trim(value);
            } else if (directive == "undef") {
                result.macros.erase(rest);
            } else if (directive == "include") {
                // The size test comes first because a lone quote is both front and back, and the
                // length minus two below would wrap around.
                if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
                    return fail(path, startLine, "only #include \"file\" is supported");
                const std::string name = rest.substr(1, rest.size() - 2);
                std::vector<std::string> dirs{std::filesystem::path(path).parent_path().string()};
                dirs.insert(dirs.end(), includeDirs.begin(), includeDirs.end());
                const std::string found = findOnPath(name, dirs);
                if (found.empty()) return fail(path, startLine, "cannot find include file \"" + name + "\"");
                if (!run(found, depth + 1)) return false;
            } else if (directive == "pragma") {
                // #pragma once and friends: every header here is included once anyway.
            } else {
                return fail(path, startLine, "unsupported directive #" + directive);
            }
        }
        // Both stacks are local to one file, so a conditional has to be closed in the file that
        // opened it.
        if (!keep.empty()) return fail(path, lineNo, "missing #endif");
        return true;
    }
};

}  // namespace

std::string findOnPath(const std::string& name, const std::vector<std::string>& dirs) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::path(name).is_absolute()) return fs::is_regular_file(name, ec) ? name : std::string{};
    for (const auto& dir : dirs) {
        // A script given as a bare file name has an empty parent path, which stands for the
        // current directory here.
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

PreprocessedScript preprocessScript(const std::string& path, const std::vector<std::string>& includeDirs,
                                    const std::map<std::string, std::string>& predefined) {
    Preprocessor p{includeDirs, {}};
    p.result.macros = predefined;
    // On failure the lines gathered so far are dropped, while the error and the macros defined up
    // to then are returned.
    if (!p.run(path, 0)) p.result.lines.clear();
    return p.result;
}
