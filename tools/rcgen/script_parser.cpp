/*
 * Reads the token list by recursive descent and fills a ResourceScript. parseScript repeats
 * statement until the tokens run out; statement reads the id and type and passes control to the
 * method for that type. They all share pos, which marks the next unread token, and each method
 * leaves it behind what it has read. A mismatch goes through fail, which stores the message and
 * returns false, and callers pass that up at once. Menus, accelerator tables and dialogs are built
 * locally and added to the result only when complete.
 */
#include "script_parser.h"

#include <map>

namespace {

// Window and control style bits that the control statements imply.
constexpr std::uint32_t wsChild = 0x40000000, wsVisible = 0x10000000, wsGroup = 0x00020000, wsTabStop = 0x00010000;
// wsCaption already contains the wsBorder bit, so combining the two changes nothing more.
constexpr std::uint32_t wsPopup = 0x80000000, wsBorder = 0x00800000, wsSysMenu = 0x00080000, wsCaption = 0x00C00000;
constexpr std::uint32_t dsSetFont = 0x40;

struct ControlKind {
    const char* className;
    std::uint32_t style;  // on top of WS_CHILD | WS_VISIBLE
};

// The statement-style controls: class and default style of each.
const std::map<std::string, ControlKind> controlKinds = {
    {"LTEXT", {"STATIC", 0x0 | wsGroup}},          // SS_LEFT
    {"CTEXT", {"STATIC", 0x1 | wsGroup}},          // SS_CENTER
    {"RTEXT", {"STATIC", 0x2 | wsGroup}},          // SS_RIGHT
    {"PUSHBUTTON", {"BUTTON", 0x0 | wsTabStop}},   // BS_PUSHBUTTON
    {"DEFPUSHBUTTON", {"BUTTON", 0x1 | wsTabStop}},// BS_DEFPUSHBUTTON
    {"GROUPBOX", {"BUTTON", 0x7}},                 // BS_GROUPBOX
};

// Accelerator options and their flag bits.
const std::map<std::string, std::uint8_t> acceleratorOptions = {
    {"VIRTKEY", 0x01}, {"ASCII", 0x00}, {"NOINVERT", 0x02}, {"SHIFT", 0x04}, {"CONTROL", 0x08}, {"ALT", 0x10},
};

// Memory options that old scripts put behind the resource type; they mean nothing today.
const char* const memoryOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL"};

using Kind = ScriptToken::Kind;

// Holds references only, so the token list and the directories must outlive the parser.
struct Parser {
    const std::vector<ScriptToken>& tokens;
    const std::vector<std::string>& fileDirs;
    std::size_t pos = 0;
    ParsedScript result;

    bool atEnd() const { return pos >= tokens.size(); }
    const ScriptToken& peek() const {
        // Past the end this empty token stands in, so a caller may look at the kind and text
        // without checking for the end first.
        static const ScriptToken none{};
        return atEnd() ? none : tokens[pos];
    }
    bool peekIs(Kind kind) const { return !atEnd() && tokens[pos].kind == kind; }
    bool peekWord(const char* word) const { return peekIs(Kind::Identifier) && tokens[pos].text == word; }

    // Reports the token at pos, or the last one when the script has run out. Callers therefore
    // fail before stepping over the token they object to.
    bool fail(const std::string& message) {
        const ScriptToken& at = atEnd() ? (tokens.empty() ? peek() : tokens.back()) : tokens[pos];
        result.error = at.file + ":" + std::to_string(at.line) + ": " + message +
                       (atEnd() ? " (at the end of the script)" : " (at '" + at.text + "')");
        return false;
    }

    // Steps over the token only when it is of the wanted kind; otherwise pos stays on it for the
    // message.
    bool expect(Kind kind, const char* what) {
        if (!peekIs(kind)) return fail(std::string("expected ") + what);
        ++pos;
        return true;
    }
    bool string(std::string& out) {
        if (!peekIs(Kind::String)) return fail("expected a string");
        out = tokens[pos++].text;
        return true;
    }
    // A number, a negative number, or numbers joined by '|'.
    bool expression(std::uint32_t& out) {
        out = 0;
        while (true) {
            bool negative = false;
            if (peekIs(Kind::Other) && peek().text == "-") {
                negative = true;
                ++pos;
            }
            if (!peekIs(Kind::Number)) return fail("expected a number");
            const std::uint32_t v = tokens[pos++].value;
            // The minus wraps in 32 bits, so -1 becomes 0xFFFFFFFF, which signedNumber turns back
            // into -1. Joined values are or-ed, not added: 1 | 4 is 5, and 1 | 1 stays 1.
            out |= negative ? 0u - v : v;
            if (!peekIs(Kind::Pipe)) return true;
            ++pos;
        }
    }
    bool signedNumber(std::int32_t& out) {
        std::uint32_t v;
        if (!expression(v)) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    // Reads exactly count numbers with commas between them. A comma after the last is left unread,
    // which lets control and dialog look for optional values there.
    bool numberList(std::int32_t* out, int count) {
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !expect(Kind::Comma, "','")) return false;
            if (!signedNumber(out[i])) return false;
        }
        return true;
    }

    bool menu(std::uint32_t id) {
        ScriptMenu m;
        m.id = id;
        if (!expect(Kind::Begin, "BEGIN")) return false;
        if (!menuItems(m.items)) return false;
        result.script.menus.push_back(std::move(m));
        return true;
    }
    // Items up to and including the END of the current block.
    bool menuItems(std::vector<ScriptMenuItem>& items) {
        // At the end of the tokens peekIs is false too, so the loop is entered once more and the
        // check inside reports the missing END instead of running on.
        while (!peekIs(Kind::End)) {
            if (atEnd()) return fail("missing END");
            ScriptMenuItem item;
            if (peekWord("POPUP")) {
                ++pos;
                item.kind = ScriptMenuItem::Kind::PopupBegin;
                if (!string(item.text) || !expect(Kind::Begin, "BEGIN")) return false;
                items.push_back(item);
                if (!menuItems(items)) return false;
                // Nesting is kept as a flat list: a popup holding one item becomes PopupBegin,
                // Item, PopupEnd. The inner call has already read the popup's own END, so this
                // marker keeps begin and end paired.
                items.push_back({ScriptMenuItem::Kind::PopupEnd, 0, {}});
                continue;
            }
            if (!peekWord("MENUITEM")) return fail("expected MENUITEM or POPUP");
            ++pos;
            if (peekWord("SEPARATOR")) {
                ++pos;
                item.kind = ScriptMenuItem::Kind::Separator;
            } else {
                std::uint32_t id;
                if (!string(item.text) || !expect(Kind::Comma, "','") || !expression(id)) return false;
                item.id = id;
                // ScriptMenuItem has no field for options such as GRAYED, so they stop the script
                // instead of being lost.
                if (peekIs(Kind::Comma)) return fail("menu item options are not supported");
            }
            items.push_back(item);
        }
        ++pos;
        return true;
    }

    bool accelerators(std::uint32_t id) {
        ScriptAcceleratorTable table;
        table.id = id;
        if (!expect(Kind::Begin, "BEGIN")) return false;
        while (!peekIs(Kind::End)) {
            if (atEnd()) return fail("missing END");
            ScriptAccelerator a;
            std::string keyText;
            std::uint32_t key = 0;
            // Remembered because capitalising has to wait until the options are read: "a" with
            // VIRTKEY becomes 65, without it stays 97. A key given as a number is left as it is.
            const bool keyIsString = peekIs(Kind::String);
            if (keyIsString) {
                if (!string(keyText)) return false;
                // The control character is the low five bits of the letter: ^C is 0x43 & 0x1F = 3,
                // and ^c gives the same.
                if (keyText.size() == 2 && keyText[0] == '^') key = static_cast<unsigned char>(keyText[1]) & 0x1F;
                else if (keyText.size() == 1) key = static_cast<unsigned char>(keyText[0]);
                else return fail("an accelerator key is one character or ^ and one character");
            } else if (!expression(key)) {
                return false;
            }
            std::uint32_t command;
            if (!expect(Kind::Comma, "','") || !expression(command)) return false;
            while (peekIs(Kind::Comma)) {
                ++pos;
                if (!peekIs(Kind::Identifier)) return fail("expected an accelerator option");
                const auto option = acceleratorOptions.find(tokens[pos].text);
                if (option == acceleratorOptions.end()) return fail("unknown accelerator option");
                // Options may come in any order and add up: VIRTKEY with CONTROL gives 0x09. ASCII
                // is accepted but adds no bit.
                a.flags |= option->second;
                ++pos;
            }
            // A virtual key named by a letter is the letter's capital.
            if (keyIsString && (a.flags & 0x01) && key >= 'a' && key <= 'z') key -= 'a' - 'A';
            a.key = static_cast<std::uint16_t>(key);
            a.command = static_cast<std::uint16_t>(command);
            table.entries.push_back(a);
        }
        ++pos;
        result.script.acceleratorTables.push_back(std::move(table));
        return true;
    }

    bool dialog(std::uint32_t id, bool extended) {
        ScriptDialog d;
        d.id = id;
        std::int32_t box[4];
        if (!numberList(box, 4)) return false;
        d.x = box[0], d.y = box[1], d.cx = box[2], d.cy = box[3];
        // Only DIALOGEX takes this fifth number. It is read to get past it and not kept; after a
        // plain DIALOG the comma fails below as an unsupported statement.
        if (extended && peekIs(Kind::Comma)) {  // help id
            std::int32_t help;
            ++pos;
            if (!signedNumber(help)) return false;
        }
        // A flag of its own, because STYLE 0 is a valid choice that the default style must not
        // replace.
        bool styled = false;
        // The statements before BEGIN may come in any order, and a repeated one overrides the
        // earlier.
        while (!peekIs(Kind::Begin)) {
            if (atEnd()) return fail("missing BEGIN");
            if (peekWord("STYLE")) {
                ++pos;
                if (!expression(d.style)) return false;
                styled = true;
            } else if (peekWord("EXSTYLE")) {
                // Parsed only to move past it; ScriptDialog does not carry an extended style.
                std::uint32_t ignored;
                ++pos;
                if (!expression(ignored)) return false;
            } else if (peekWord("CAPTION")) {
                ++pos;
                if (!string(d.caption)) return false;
            } else if (peekWord("FONT")) {
                ++pos;
                if (!signedNumber(d.fontPointSize) || !expect(Kind::Comma, "','") || !string(d.fontName)) return false;
                while (peekIs(Kind::Comma)) {  // weight, italic, character set
                    std::uint32_t ignored;
                    ++pos;
                    if (!expression(ignored)) return false;
                }
            } else if (peekWord("LANGUAGE")) {
                std::int32_t ignored[2];
                ++pos;
                if (!numberList(ignored, 2)) return false;
            } else {
                return fail("unsupported dialog statement");
            }
        }
        if (!styled) d.style = wsPopup | wsBorder | wsSysMenu;
        // The implied bits are added after the loop because a STYLE behind CAPTION or FONT sets
        // d.style afresh and would wipe them. STYLE 0x80000000 with a caption and a font ends as
        // 0x80C00040.
        if (!d.caption.empty()) d.style |= wsCaption;
        if (!d.fontName.empty()) d.style |= dsSetFont;
        ++pos;
        while (!peekIs(Kind::End)) {
            if (atEnd()) return fail("missing END");
            if (!control(d)) return false;
        }
        ++pos;
        result.script.dialogs.push_back(std::move(d));
        return true;
    }
    // keyword "text", id, x, y, cx, cy [, style [, extended style [, help id]]]
    bool control(ScriptDialog& d) {
        // Reads one control and adds it to the dialog. The class and the default style come from
        // controlKinds, so a new statement keyword of the same shape needs only an entry there.
        if (!peekIs(Kind::Identifier)) return fail("expected a control statement");
        const auto kind = controlKinds.find(tokens[pos].text);
        if (kind == controlKinds.end()) return fail("unsupported control statement");
        ScriptControl c;
        c.keyword = kind->first;
        c.className = kind->second.className;
        // CTEXT, for example, starts as 0x40000000 | 0x10000000 | 0x00020000 | 0x1 = 0x50020001.
        c.style = wsChild | wsVisible | kind->second.style;
        ++pos;
        std::int32_t values[5];
        if (!string(c.text) || !expect(Kind::Comma, "','") || !numberList(values, 5)) return false;
        c.id = values[0], c.x = values[1], c.y = values[2], c.cx = values[3], c.cy = values[4];
        for (int extra = 0; peekIs(Kind::Comma); ++extra) {
            std::uint32_t v;
            ++pos;
            if (!expression(v)) return false;
            // The first extra value is the style, and it can only add bits to the defaults, not
            // clear them. The extended style and help id behind it are read and dropped.
            if (extra == 0) c.style |= v;
        }
        d.controls.push_back(std::move(c));
        return true;
    }

    // Records where the file was found; its contents are not read here. Icons and custom data
    // share this method and differ only in the list they go into.
    bool fileResource(std::uint32_t id, const std::string& type, std::vector<ScriptFileResource>& into) {
        ScriptFileResource r;
        r.id = id;
        r.type = type;
        std::string name;
        if (!string(name)) return false;
        r.path = findOnPath(name, fileDirs);
        if (r.path.empty()) {
            // string has already moved past the name, so pos goes back one for the message to
            // point at it.
            --pos;
            return fail("cannot find the file \"" + name + "\"");
        }
        into.push_back(std::move(r));
        return true;
    }

    bool versionNumbers(std::uint16_t* out) {
        std::int32_t v[4];
        // The caller has only looked at the keyword, so it is stepped over here before the four
        // numbers.
        ++pos;
        if (!numberList(v, 4)) return false;
        for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint16_t>(v[i]);
        return true;
    }
    // Fills the result in place, unlike the other resources, because a script has a single version
    // record. The present flag is set at the start and makes a second VERSIONINFO fail.
    bool version() {
        ScriptVersion& v = result.script.version;
        if (v.present) return fail("a second VERSIONINFO");
        v.present = true;
        while (!peekIs(Kind::Begin)) {
            if (atEnd()) return fail("missing BEGIN");
            if (peekWord("FILEVERSION")) {
                if (!versionNumbers(v.fileVersion)) return false;
            } else if (peekWord("PRODUCTVERSION")) {
                if (!versionNumbers(v.productVersion)) return false;
            } else if (peekIs(Kind::Identifier)) {  // FILEFLAGSMASK, FILEFLAGS, FILEOS, FILETYPE, FILESUBTYPE
                // The keyword itself is not compared: an identifier followed by a number is read
                // and dropped.
                std::uint32_t ignored;
                ++pos;
                if (!expression(ignored)) return false;
            } else {
                return fail("unsupported version statement");
            }
        }
        ++pos;
        return versionBlock(v);
    }
    // BLOCK "name" BEGIN ... END and VALUE "name", values... up to the END of the current block.
    bool versionBlock(ScriptVersion& v) {
        while (!peekIs(Kind::End)) {
            if (atEnd()) return fail("missing END");
            if (peekWord("BLOCK")) {
                std::string name;
                ++pos;
                // Block names are not kept and the same record goes down into the nested block, so
                // the strings are found at whatever depth they stand. If two blocks both give a
                // ProductName, the later one wins.
                if (!string(name) || !expect(Kind::Begin, "BEGIN") || !versionBlock(v)) return false;
            } else if (peekWord("VALUE")) {
                std::string name;
                ++pos;
                if (!string(name)) return false;
                // Only the value directly behind the name counts: VALUE "ProductName", "A", "B"
                // keeps "A". Numbers, as in a Translation entry, are read and dropped.
                bool first = true;
                while (peekIs(Kind::Comma)) {
                    ++pos;
                    if (peekIs(Kind::String)) {
                        std::string text;
                        if (!string(text)) return false;
                        if (first && name == "FileDescription") v.fileDescription = text;
                        if (first && name == "ProductName") v.productName = text;
                    } else {
                        std::uint32_t ignored;
                        if (!expression(ignored)) return false;
                    }
                    first = false;
                }
            } else {
                return fail("expected BLOCK or VALUE");
            }
        }
        ++pos;
        return true;
    }

    bool statement() {
        // Tested before the id because LANGUAGE is the one statement that does not begin with a
        // number. Its two numbers are not kept.
        if (peekWord("LANGUAGE")) {
            std::int32_t ignored[2];
            ++pos;
            return numberList(ignored, 2);
        }
        std::uint32_t id;
        if (!peekIs(Kind::Number)) return fail("expected a numeric resource id");
        id = tokens[pos++].value;
        if (id > 0xFFFF) return fail("resource ids are 16 bits");
        if (!peekIs(Kind::Identifier)) return fail("expected a resource type");
        const std::string type = tokens[pos++].text;
        for (const char* option : memoryOptions)
            while (peekWord(option)) ++pos;

        if (type == "MENU") return menu(id);
        if (type == "ACCELERATORS") return accelerators(id);
        if (type == "DIALOG") return dialog(id, false);
        if (type == "DIALOGEX") return dialog(id, true);
        if (type == "ICON") return fileResource(id, type, result.script.icons);
        if (type == "VERSIONINFO") return version();
        // These are real resource types that the last line would otherwise take for custom ones,
        // so that a BITMAP naming an existing file would slip in as plain data.
        static const char* const unsupported[] = {"MENUEX", "STRINGTABLE", "BITMAP", "CURSOR", "FONT", "RCDATA"};
        for (const char* u : unsupported)
            if (type == u) return fail("resource type " + type + " is not supported");
        // Every other identifier is a custom type and must be followed by a file name in quotes. A
        // misspelt MENU thus fails on the missing string, not on its type.
        return fileResource(id, type, result.script.data);
    }
};

}  // namespace

ParsedScript parseScript(const std::vector<ScriptToken>& tokens, const std::vector<std::string>& fileDirs) {
    Parser p{tokens, fileDirs, 0, {}};
    // A successful statement uses up at least one token, so the loop comes to an end.
    while (!p.atEnd()) {
        if (!p.statement()) {
            // Drops what was read before the error but leaves the message, so the caller never
            // gets half a script.
            p.result.script = {};
            break;
        }
    }
    return p.result;
}
