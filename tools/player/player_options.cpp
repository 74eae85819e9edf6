/*
 * Turns the command line into a PlayerOptions value or one error text, and builds the texts for
 * --help and --version. One table drives both parsing and help: the parser looks up a row by name,
 * settles whether it has a value, and calls the row's function to record it. Rules that involve
 * several options are checked once every argument has been read. parseWindowId also serves the
 * window id main takes from the environment, so both sources accept the same spelling.
 */
#include "tools/player/player_options.h"

#include <array>

namespace player {

namespace {

// One option of the command line. A new option is one more row: its names, the name of its value
// (empty for a flag), its line of help and what it records.
struct OptionRow {
    std::string_view name;       // "--help"
    std::string_view shortName;  // "-h", or empty
    // Decides both whether the parser demands a value and what the help prints after the name.
    std::string_view valueName;  // "ID" for an option that takes a value; empty for a flag
    std::string_view help;
    // Records the option in `o`; returns what is wrong with `value`, or an empty text.
    std::string (*apply)(PlayerOptions& o, std::string_view value);
};

// The count in the type has to grow with the rows; a sixth row without it does not compile. The
// functions capture nothing, which lets them convert to plain pointers.
constexpr std::array<OptionRow, 5> optionTable{{
    {"--help", "-h", "", "print this help and exit",
     [](PlayerOptions& o, std::string_view) {
         o.help = true;
         return std::string();
     }},
    {"--version", "", "", "print the version and exit",
     [](PlayerOptions& o, std::string_view) {
         o.version = true;
         return std::string();
     }},
    // "-root" is how X screen savers start their programs.
    {"--root", "-root", "", "draw on the root window, or in XSCREENSAVER_WINDOW",
     [](PlayerOptions& o, std::string_view) {
         o.root = true;
         return std::string();
     }},
    {"--window-id", "", "ID", "draw in the X window ID (decimal or 0x hex)",
     [](PlayerOptions& o, std::string_view value) {
         o.windowId = parseWindowId(value);
         if (o.windowId) return std::string();
         std::string error = "option '--window-id' needs an X window id, decimal or 0x hex: '";
         error += value;
         error += '\'';
         return error;
     }},
    {"--centre", "", "", "with --root or --window-id: centre the picture on black",
     [](PlayerOptions& o, std::string_view) {
         o.centre = true;
         return std::string();
     }},
}};

// Combinations the table cannot refuse row by row; an empty text when the options go together.
std::string combinationProblem(const PlayerOptions& o) {
    if (o.root && o.windowId) return "--root and --window-id each name a window to draw in: give one";
    if (o.centre && !o.root && !o.windowId) return "--centre goes with --root or --window-id";
    return {};
}

const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& row : optionTable) {
        if (name == row.name || (!row.shortName.empty() && name == row.shortName)) return &row;
    }
    return nullptr;
}

std::string quoted(std::string_view text) {
    std::string q(1, '\'');
    q += text;
    q += '\'';
    return q;
}

// The left column of an option's help line: "  -h, --help" or "      --window-id ID".
std::string optionColumn(const OptionRow& row) {
    // Six spaces stand for the indent plus the width of "-h, ", so long names line up with or
    // without it; "-root, " is wider and pushes its name to the right.
    std::string column(row.shortName.empty() ? 6 : 2, ' ');
    if (!row.shortName.empty()) {
        column += row.shortName;
        column += ", ";
    }
    column += row.name;
    if (!row.valueName.empty()) {
        column += ' ';
        column += row.valueName;
    }
    return column;
}

}  // namespace

OptionsResult parsePlayerOptions(const std::vector<std::string_view>& args) {
    OptionsResult result;
    PlayerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Only the first '=' splits, and only after "--". "--window-id=" yields a present but
        // empty value, so the next argument is not taken and parseWindowId refuses the empty text.
        if (arg.starts_with("--")) {
            if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
        } else if (!arg.starts_with("-") || arg == "-") {
            result.error = "unexpected argument " + quoted(arg) + " (the player takes only options)";
            return result;
        }
        const OptionRow* row = findOption(name);
        if (!row) {
            result.error = "unknown option " + quoted(name);
            return result;
        }
        if (!row->valueName.empty()) {
            if (!value) {
                if (i + 1 >= args.size()) {
                    result.error =
                        "option " + quoted(name) + " needs a value (" + std::string(row->valueName) + ")";
                    return result;
                }
                // The next argument is taken as it stands, even with a leading dash: "--window-id
                // --root" tries --root as the id and fails in apply.
                value = args[++i];
            }
        } else if (value) {
            result.error = "option " + quoted(name) + " takes no value";
            return result;
        }
        if (std::string error = row->apply(o, value.value_or("")); !error.empty()) {
            result.error = std::move(error);
            return result;
        }
    }
    // Waiting until here makes the order of options irrelevant. It also applies to --help, so
    // "--help --centre" is refused. Options are set only when there is no error, which is what
    // main tests.
    result.error = combinationProblem(o);
    if (result.error.empty()) result.options = o;
    return result;
}

std::optional<unsigned long> parseWindowId(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // Ten digits hold the largest 32-bit id in decimal, 4294967295, and at most 40 bits in hex, so
    // the value below cannot overflow 64 bits. A bare "0x" is empty by now. Leading zeros count
    // towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    unsigned long long value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(digit);
    }
    // Ten digits can still exceed 32 bits, as 4294967296 does, so the range is checked on the
    // finished value. A returned id is never 0.
    if (value == 0 || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<unsigned long>(value);
}

std::string helpText() {
    constexpr std::size_t helpColumn = 24;  // where the option's description starts
    std::string text =
        "Usage: tavrelle [OPTION]...\n"
        "Shows the animated picture in a 720 x 540 window; Alt+Enter switches to full screen.\n"
        "With --root or --window-id it fills someone else's window instead (the desktop\n"
        "background, a screen saver's window) and takes no input; it ends on SIGTERM or\n"
        "SIGINT, or when that window is destroyed.\n"
        "\n"
        "Options:\n";
    for (const OptionRow& row : optionTable) {
        std::string line = optionColumn(row);
        // At least two spaces must separate the columns: "  -h, --help" is 12 long and gets 12
        // more, while anything over 22 puts its description on the next line.
        line += line.size() + 2 <= helpColumn ? std::string(helpColumn - line.size(), ' ')
                                              : "\n" + std::string(helpColumn, ' ');
        text += line + std::string(row.help) + "\n";
    }
    text +=
        "\n"
        "Keys: Esc or Alt+X quit, Alt+Enter full screen, M digit mosaic, P info line,\n"
        "S or T full screen stretched or centred, any other key or a click the second picture.\n"
        "\n"
        "Exit status: 0 when the player has ended, also after an error box; 1 when no\n"
        "display can be opened, or the window to draw in does not exist or cannot be drawn\n"
        "in; 2 for a bad command line, or when drawing in that window fails later.\n";
    return text;
}

std::string versionText(const portable::VersionResource& version) {
    std::string text = "tavrelle (" + std::string(version.productName) + ") ";
    for (int i = 0; i < 4; ++i) {
        // The dot goes before each part but the first: 1, 2, 0, 3 becomes 1.2.0.3.
        if (i > 0) text += '.';
        text += std::to_string(version.productVersion[i]);
    }
    return text + "\n";
}

}  // namespace player
