/*
 * Turns the text of a script into ScriptItem records. parseScript cuts the text into items, strips
 * comments, splits each item into words and checks the leading time, then gives the action and its
 * arguments to an ItemReader, which appends the finished records to the vector that parseScript
 * will return. Problems travel back as strings: empty means success, anything else is the end of a
 * sentence that parseScript completes with the item's number and text. The first problem ends the
 * parse and drops what was collected. Records stay in written order and their times are not
 * compared with each other.
 */
#include "tools/render/render_script.h"

#include <array>
#include <charconv>

#include "resources/resource_ids.h"
#include "tools/render/key_names.h"
#include "tools/render/mode_text.h"

namespace render {

namespace {

using portable::HeadlessFault;
using portable::HostEvent;

// Largest clock time a script may name: the clock is a 32-bit millisecond count.
constexpr std::uint64_t maxScriptMs = 0x7FFFFFFF;

// The words are views into `item`, so they last only as long as the script text itself. '\r'
// counts as a blank, so a line ending in "\r\n" does not leave a carriage return stuck to its last
// word.
std::vector<std::string_view> words(std::string_view item) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < item.size()) {
        while (i < item.size() && (item[i] == ' ' || item[i] == '\t' || item[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < item.size() && item[i] != ' ' && item[i] != '\t' && item[i] != '\r') ++i;
        // After trailing blanks `start` already equals the size; the test keeps an empty word from
        // being added.
        if (i > start) out.push_back(item.substr(start, i - start));
    }
    return out;
}

// Accepts plain decimal digits only: from_chars takes no leading '+' or blank, no '-' for an
// unsigned type, and the end check refuses leftovers such as "12ms". The length is tested before
// the value, so eleven digits fail even when they are leading zeros. `limit` itself is allowed.
std::optional<std::uint64_t> parseUnsigned(std::string_view text, std::uint64_t limit) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > limit) return std::nullopt;
    return value;
}

// Screen coordinates may lie left of or above the display.
std::optional<int> parseCoordinate(std::string_view text) {
    // Six characters allow -99999 to 999999, which always fits the int. A leading '-' is read, a
    // leading '+' is not.
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

struct MenuWord {
    std::string_view name;
    int id;
};

// The program's menu commands by name.
constexpr std::array<MenuWord, 4> menuWords{{
    {"about", commandAbout},
    {"web", commandWebPage},
    {"fullscreen", commandToggleFullScreen},
    {"exit", commandExit},
}};

// Reads one item's action and arguments into `out`; returns what is wrong, or empty.
class ItemReader {
public:
    // One reader serves one item. It keeps a reference to `out`, so the vector must outlive it.
    ItemReader(DWORD atMs, std::vector<std::string_view> args, std::vector<ScriptItem>& out)
        : atMs_(atMs), args_(std::move(args)), out_(out) {}

    std::string read(std::string_view action);

private:
    // Both bounds are inclusive. The callers return the message at once, which also guards their
    // later use of args_[0] and args_[1].
    std::string wantArgs(std::size_t low, std::size_t high, std::string_view usage) const {
        if (args_.size() < low || args_.size() > high) return "expects '" + std::string(usage) + "'";
        return {};
    }
    // Stores a copy of `e`, so a caller may change the kind and pass the same object again, as
    // key() and click() do for press and release.
    void event(const HostEvent& e) {
        ScriptItem item;
        item.kind = ScriptItem::Kind::Event;
        item.atMs = atMs_;
        item.event = e;
        out_.push_back(item);
    }
    void fault(const HeadlessFault& f) {
        ScriptItem item;
        item.kind = ScriptItem::Kind::Fault;
        item.atMs = atMs_;
        item.fault = f;
        out_.push_back(item);
    }
    std::string key(std::string_view action, bool down, bool up);
    std::string click();
    std::string move();
    std::string menu();
    std::string modeFault(bool refuse);
    std::string countedFault(bool lock);
    std::string busy();

    DWORD atMs_;
    std::vector<std::string_view> args_;
    std::vector<ScriptItem>& out_;
};

// Serves key, keydown and keyup through the two flags. Press and release carry the same time and
// modifiers, so only their order in the list tells which comes first; the press must be appended
// before the release.
std::string ItemReader::key(std::string_view action, bool down, bool up) {
    if (std::string e = wantArgs(1, 1, std::string(action) + " NAME"); !e.empty()) return e;
    const std::optional<NamedKey> k = parseKeyName(args_[0]);
    if (!k) return "names no key: '" + std::string(args_[0]) + "'";
    HostEvent e;
    e.virtualKey = k->virtualKey;
    e.alt = k->alt;
    e.shift = k->shift;
    e.control = k->control;
    if (down) {
        e.kind = HostEvent::Kind::KeyDown;
        event(e);
    }
    if (up) {
        e.kind = HostEvent::Kind::KeyUp;
        event(e);
    }
    return {};
}

std::string ItemReader::click() {
    // One or three arguments are valid but two are not, since an X without a Y gives no point. A
    // low and high bound cannot express that gap, so wantArgs is not used here.
    if (args_.size() != 1 && args_.size() != 3) return "expects 'click left|right [X Y]'";
    int button = 0;
    if (args_[0] == "left") button = 0;
    else if (args_[0] == "right") button = 1;
    else return "clicks left or right, not '" + std::string(args_[0]) + "'";
    // Without a point the click stays a single record holding just the button; it is not split
    // into press and release here, because the window's middle is not known while parsing.
    if (args_.size() == 1) {
        ScriptItem item;
        item.kind = ScriptItem::Kind::ClickAtCentre;
        item.atMs = atMs_;
        item.button = button;
        out_.push_back(item);
        return {};
    }
    const std::optional<int> x = parseCoordinate(args_[1]);
    const std::optional<int> y = parseCoordinate(args_[2]);
    // Both coordinates are checked before anything is appended, so a bad Y cannot leave a press
    // without its release.
    if (!x || !y) return "needs whole-number coordinates";
    HostEvent e;
    e.button = button;
    e.x = *x;
    e.y = *y;
    e.kind = HostEvent::Kind::MouseDown;
    event(e);
    e.kind = HostEvent::Kind::MouseUp;
    event(e);
    return {};
}

std::string ItemReader::move() {
    if (std::string e = wantArgs(2, 2, "move X Y"); !e.empty()) return e;
    const std::optional<int> x = parseCoordinate(args_[0]);
    const std::optional<int> y = parseCoordinate(args_[1]);
    if (!x || !y) return "needs whole-number coordinates";
    HostEvent e;
    e.kind = HostEvent::Kind::MouseMove;
    e.x = *x;
    e.y = *y;
    event(e);
    return {};
}

std::string ItemReader::menu() {
    if (std::string e = wantArgs(1, 1, "menu about|web|fullscreen|exit|ID"); !e.empty()) return e;
    ScriptItem item;
    item.kind = ScriptItem::Kind::Menu;
    item.atMs = atMs_;
    for (const MenuWord& m : menuWords) {
        if (m.name == args_[0]) item.menuId = static_cast<UINT>(m.id);
    }
    // A menuId of 0 doubles as "no word matched", so a command listed in menuWords needs a nonzero
    // id to be found by name.
    if (item.menuId == 0) {
        // A command number may be 1 to 65535. "menu 0" is refused because 0 already means that
        // nothing was chosen.
        const std::optional<std::uint64_t> id = parseUnsigned(args_[0], 0xFFFF);
        if (!id || *id == 0) return "names no menu item: '" + std::string(args_[0]) + "'";
        item.menuId = static_cast<UINT>(*id);
    }
    out_.push_back(item);
    return {};
}

// `refuse` picks the usage text and the fault together, so the two opposite actions accept exactly
// the same arguments.
std::string ItemReader::modeFault(bool refuse) {
    const char* usage = refuse ? "refuse-mode WxHxBPP|window" : "allow-mode WxHxBPP|window";
    if (std::string e = wantArgs(1, 1, usage); !e.empty()) return e;
    // The word "window" is handled before parseMode sees the argument.
    if (args_[0] == "window") {
        fault(refuse ? HeadlessFault::refuseWindowed() : HeadlessFault::allowWindowed());
        return {};
    }
    const std::optional<portable::DisplayMode> mode = parseMode(args_[0]);
    if (!mode) return "names no display mode: '" + std::string(args_[0]) + "'";
    fault(refuse ? HeadlessFault::refuseMode(*mode) : HeadlessFault::allowMode(*mode));
    return {};
}

// Without an argument the count is 1. An explicit count must be 1 to 1000000, which keeps the
// conversion to int lossless.
std::string ItemReader::countedFault(bool lock) {
    if (std::string e = wantArgs(0, 1, lock ? "lock-no-memory [N]" : "flip-still-drawing [N]"); !e.empty()) return e;
    int count = 1;
    if (!args_.empty()) {
        const std::optional<std::uint64_t> n = parseUnsigned(args_[0], 1000000);
        if (!n || *n == 0) return "needs a count of at least 1";
        count = static_cast<int>(*n);
    }
    fault(lock ? HeadlessFault::lockWithoutMemory(count) : HeadlessFault::flipStillDrawing(count));
    return {};
}

std::string ItemReader::busy() {
    if (std::string e = wantArgs(1, 1, "busy MS"); !e.empty()) return e;
    // Zero is a valid duration here, unlike the count in countedFault. The limit also keeps the
    // cast to DWORD lossless.
    const std::optional<std::uint64_t> ms = parseUnsigned(args_[0], maxScriptMs);
    if (!ms) return "needs a duration in milliseconds";
    fault(HeadlessFault::holdDisplay(static_cast<DWORD>(*ms)));
    return {};
}

// Matches the action exactly, case included, first against the argument-free window words and then
// against the remaining names. A new action needs a branch before the final return, which reports
// whatever matched nothing.
std::string ItemReader::read(std::string_view action) {
    struct WindowWord {
        std::string_view name;
        HostEvent::Kind kind;
    };
    // Window events without arguments.
    static constexpr std::array<WindowWord, 5> windowWords{{
        {"minimise", HostEvent::Kind::Minimise},
        {"restore", HostEvent::Kind::Restore},
        {"activate", HostEvent::Kind::Activate},
        {"deactivate", HostEvent::Kind::Deactivate},
        {"close", HostEvent::Kind::Close},
    }};
    for (const WindowWord& w : windowWords) {
        if (w.name != action) continue;
        // For these words the usage text is the word itself, so "close now" is answered with
        // "expects 'close'".
        if (std::string e = wantArgs(0, 0, w.name); !e.empty()) return e;
        HostEvent ev;
        ev.kind = w.kind;
        event(ev);
        return {};
    }
    if (action == "key") return key(action, true, true);
    if (action == "keydown") return key(action, true, false);
    if (action == "keyup") return key(action, false, true);
    if (action == "click") return click();
    if (action == "move") return move();
    if (action == "menu") return menu();
    if (action == "lose-surfaces") {
        if (std::string e = wantArgs(0, 0, "lose-surfaces"); !e.empty()) return e;
        fault(HeadlessFault::loseSurfaces());
        return {};
    }
    if (action == "foreign-mode") {
        if (std::string e = wantArgs(1, 1, "foreign-mode WxHxBPP"); !e.empty()) return e;
        const std::optional<portable::DisplayMode> mode = parseMode(args_[0]);
        if (!mode) return "names no display mode: '" + std::string(args_[0]) + "'";
        fault(HeadlessFault::changeModeElsewhere(*mode));
        return {};
    }
    if (action == "busy") return busy();
    if (action == "refuse-mode") return modeFault(true);
    if (action == "allow-mode") return modeFault(false);
    if (action == "lock-no-memory") return countedFault(true);
    if (action == "flip-still-drawing") return countedFault(false);
    return "has no action '" + std::string(action) + "'";
}

}  // namespace

// Text with no items gives an empty vector, not nullopt. `error` is written only on failure, so
// its content means nothing after a success.
std::optional<std::vector<ScriptItem>> parseScript(std::string_view text, std::string& error,
                                                   std::string_view fileName) {
    std::vector<ScriptItem> items;
    // Counts items that hold at least one word, across all lines; blank and comment-only items get
    // no number.
    std::size_t number = 0;
    std::size_t line = 1;  // of the item being read
    std::size_t start = 0;
    // `start` may equal the size once, for the empty piece after a final separator. When an item
    // ends at the end of the text, start becomes size + 1 and the loop stops: "5 close" has size
    // 7, so end is 7 and start 8.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(";\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(start, end - start);
        // A comment runs to the end of its line, semicolons included.
        if (const std::size_t hash = item.find('#'); hash != std::string_view::npos) {
            // `hash` counts from the start of the item, hence start + hash in the search. In "10
            // close # a; b" the item was first cut at the semicolon; moving `end` to the newline
            // keeps " b" from being read as another item.
            item = item.substr(0, hash);
            const std::size_t lineEnd = text.find('\n', start + hash);
            end = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        }
        // Taken before the increment, because the newline that ends an item still belongs to the
        // item's own line. A semicolon leaves the line count as it is.
        const std::size_t itemLine = line;
        if (end < text.size() && text[end] == '\n') ++line;
        start = end + 1;
        std::vector<std::string_view> w = words(item);
        if (w.empty()) continue;
        ++number;
        // Quotes the item without its comment. With a file name, a bad action reads like
        // "demo.txt:3: script item 2 ('50 jump') has no action 'jump'".
        std::string where = "script item " + std::to_string(number) + " ('" + std::string(item) + "') ";
        if (!fileName.empty()) where = std::string(fileName) + ":" + std::to_string(itemLine) + ": " + where;
        const std::optional<std::uint64_t> ms = parseUnsigned(w[0], maxScriptMs);
        if (!ms) {
            error = where + "must begin with a clock time in milliseconds";
            return std::nullopt;
        }
        if (w.size() < 2) {
            error = where + "has no action";
            return std::nullopt;
        }
        const std::string_view action = w[1];
        // The size check above makes begin() + 2 valid; with exactly two words the argument list
        // is empty.
        ItemReader reader(static_cast<DWORD>(*ms), std::vector<std::string_view>(w.begin() + 2, w.end()), items);
        if (std::string problem = reader.read(action); !problem.empty()) {
            error = where + problem;
            return std::nullopt;
        }
    }
    return items;
}

}  // namespace render
