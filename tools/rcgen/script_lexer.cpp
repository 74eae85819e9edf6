/*
 * Splits preprocessed script lines into one flat list of tokens and replaces macros on the way.
 * One Lexer serves the whole script: each line goes through tokenizeLine, which picks a reader by
 * the first character of the token and calls itself on the text of a macro. The tokens gather in
 * the shared result in source order. The first failure records its message there, and the false it
 * returns travels up through all levels and ends the run.
 */
#include "script_lexer.h"

#include <cctype>

namespace {

constexpr int maximumMacroDepth = 16;  // deeper expansion means a macro that names itself

// The caller must have checked the character with isxdigit; 'F' is lowered to 'f' and gives 5 + 10
// = 15.
unsigned hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// The cast matters for bytes above 0x7F: where char is signed they are negative, and isalpha is
// undefined for such values.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Lexer {
    const PreprocessedScript& script;
    ScriptTokens result;

    // Returns false so that a reader can record the message and give up in one statement.
    bool fail(const std::string& file, int line, const std::string& message) {
        result.error = file + ":" + std::to_string(line) + ": " + message;
        return false;
    }

    // Decodes a string literal starting at text[i] == '"'; i ends behind the closing quote.
    bool readString(const std::string& text, std::size_t& i, std::string& out, const SourceLine& where) {
        ++i;
        while (true) {
            if (i >= text.size()) return fail(where.file, where.line, "unterminated string");
            const char c = text[i++];
            if (c == '"') {
                // Two quotes in a row stand for one: "a""b" reads as a"b. Two literals therefore
                // need something between them to stay separate tokens.
                if (i < text.size() && text[i] == '"') { out += '"'; ++i; continue; }
                return true;
            }
            if (c != '\\') { out += c; continue; }
            if (i >= text.size()) return fail(where.file, where.line, "unterminated string");
            const char e = text[i++];
            switch (e) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'x': {
                unsigned v = 0;
                int digits = 0;
                // At most two digits belong to the escape, so \x414 is the character 0x41 followed
                // by the digit 4.
                while (digits < 2 && i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                    v = v * 16 + hexDigitValue(text[i]);
                    ++i, ++digits;
                }
                if (digits == 0) return fail(where.file, where.line, "\\x without digits");
                out += static_cast<char>(v);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned v = static_cast<unsigned>(e - '0');
                    // The first digit is already in v, so the loop takes at most two more: \101
                    // gives 1, 8, 65.
                    for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++digits)
                        v = v * 8 + static_cast<unsigned>(text[i++] - '0');
                    // Three octal digits can reach 511, so the value is cut to its low byte: \777
                    // becomes 255.
                    out += static_cast<char>(v & 0xFF);
                } else {
                    return fail(where.file, where.line, std::string("unknown escape \\") + e);
                }
            }
        }
    }

    // The caller guarantees a digit at text[i]. Only 0x changes the base; a leading zero does not
    // mean octal, so 010 is ten.
    bool readNumber(const std::string& text, std::size_t& i, std::uint32_t& value, const SourceLine& where) {
        const std::size_t start = i;
        int base = 10;
        if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        }
        std::uint64_t v = 0;
        std::size_t digits = 0;
        for (; i < text.size(); ++i, ++digits) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else break;
            v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            // Checked after each digit, so v is at most 32 bits wide before the next
            // multiplication and the 64-bit sum cannot wrap, however long the number is.
            if (v > 0xFFFFFFFFull) return fail(where.file, where.line, "number out of range: " + text.substr(start));
        }
        // Reached only by 0x with no hex digit behind it, since a decimal number starts on a
        // digit.
        if (digits == 0) return fail(where.file, where.line, "malformed number");
        while (i < text.size() && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) ++i;
        // After the L and U suffixes nothing may cling to the number: 10UL passes, while 12ab is
        // refused instead of becoming a number and an identifier.
        if (i < text.size() && isIdentifierChar(text[i])) return fail(where.file, where.line, "malformed number");
        value = static_cast<std::uint32_t>(v);
        return true;
    }

    bool tokenizeLine(const std::string& text, const SourceLine& where, int depth) {
        // A source line has depth 0, so 16 nested expansions pass and the next one fails. Without
        // the limit a macro defined as its own name would recurse until the stack ran out.
        if (depth > maximumMacroDepth) return fail(where.file, where.line, "macro expands into itself");
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
            ScriptToken t;
            // The position is that of the line being read, also for tokens out of a macro, so
            // errors point to where the macro is used.
            t.file = where.file;
            t.line = where.line;
            if (c == '"') {
                t.kind = ScriptToken::Kind::String;
                if (!readString(text, i, t.text, where)) return false;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                t.kind = ScriptToken::Kind::Number;
                if (!readNumber(text, i, t.value, where)) return false;
            } else if (isIdentifierStart(c)) {
                const std::size_t start = i;
                while (i < text.size() && isIdentifierChar(text[i])) ++i;
                t.text = text.substr(start, i - start);
                const auto macro = script.macros.find(t.text);
                if (macro != script.macros.end()) {
                    // The macro's tokens go straight into the result in place of its name, and an
                    // empty macro adds none. Its text is split on its own, so it cannot join up
                    // with the characters around the name.
                    if (!tokenizeLine(macro->second, where, depth + 1)) return false;
                    continue;
                }
                t.kind = t.text == "BEGIN" ? ScriptToken::Kind::Begin
                       : t.text == "END"   ? ScriptToken::Kind::End
                                           : ScriptToken::Kind::Identifier;
            } else {
                ++i;
                // The character is kept as text because the parser tells an Other token by it,
                // such as the minus sign before a number.
                t.text = std::string(1, c);
                t.kind = c == ',' ? ScriptToken::Kind::Comma
                       : c == '|' ? ScriptToken::Kind::Pipe
                       : c == '{' ? ScriptToken::Kind::Begin
                       : c == '}' ? ScriptToken::Kind::End
                                  : ScriptToken::Kind::Other;
            }
            result.tokens.push_back(std::move(t));
        }
        return true;
    }
};

}  // namespace

ScriptTokens tokenizeScript(const PreprocessedScript& script) {
    Lexer lexer{script, {}};
    for (const auto& line : script.lines) {
        if (!lexer.tokenizeLine(line.text, line, 0)) {
            // A failed script hands back only its error, never the tokens read up to that point.
            lexer.result.tokens.clear();
            break;
        }
    }
    return lexer.result;
}
