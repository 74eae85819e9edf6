/*
 * Turns the command line into one RenderOptions record, or into one message saying what is wrong
 * with it. parseRenderOptions walks the arguments, splits off an attached value and asks
 * OptionReader::takesValue whether the option needs one. OptionReader::apply then checks that
 * value and stores it in the record. Rules that join two options are checked after the walk,
 * because options may come in any order. The first error ends the reading, and no record is
 * returned with it. acceptedModes later works out the display's mode list from a finished record.
 */
#include "tools/render/render_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "platform/win32.h"
#include "tools/render/frame_file_pattern.h"
#include "tools/render/mode_text.h"

namespace render {

namespace {

// The --frames message in apply spells this limit out in digits, so the two change together.
constexpr std::uint64_t maxFrames = 100'000'000;
// 2147483647, which the --until message repeats in digits. It fits a DWORD, so the cast in apply
// loses nothing.
constexpr std::uint64_t maxClockMs = 0x7FFFFFFF;

// Accepts plain decimal digits and nothing else: from_chars takes no sign or leading space for an
// unsigned value, and "12x" is refused because reading stops before the end of the text. Leading
// zeros count towards the 12 characters. Zero passes here, so callers that need at least 1 test
// for it themselves.
std::optional<std::uint64_t> parseUnsigned(std::string_view text, std::uint64_t limit) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > limit) return std::nullopt;
    return value;
}

struct AnswerWord {
    std::string_view name;
    int id;
};

// Message box buttons by name.
constexpr std::array<AnswerWord, 7> answerWords{{
    {"ok", IDOK}, {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
    {"ignore", IDIGNORE}, {"yes", IDYES}, {"no", IDNO},
}};

// Names match in lower case only. Other text must be a number from 1 to 65535, so "yes" and "6"
// both give IDYES, while "Yes" and "0" are refused.
std::optional<int> parseAnswer(std::string_view text) {
    for (const AnswerWord& a : answerWords) {
        if (a.name == text) return a.id;
    }
    const std::optional<std::uint64_t> id = parseUnsigned(text, 0xFFFF);
    if (!id || *id == 0) return std::nullopt;
    return static_cast<int>(*id);
}

// An empty text is a valid list of no modes, not an error; nullopt is kept for an item that cannot
// be read, and only then is error set.
std::optional<std::vector<portable::DisplayMode>> parseModeList(std::string_view text, std::string& error) {
    std::vector<portable::DisplayMode> modes;
    if (text.empty()) return modes;
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma left, the count is npos and the item is the whole rest. A trailing comma
        // leaves an empty last item, which goes to parseMode like the others.
        const std::string_view item = text.substr(0, comma);
        const std::optional<portable::DisplayMode> mode = parseMode(item);
        if (!mode) {
            error = "--modes: '" + std::string(item) + "' is not a mode WxHxBPP (BPP 8, 15, 16, 24, 32 or 32bgr)";
            return std::nullopt;
        }
        // A repeated mode is dropped; the first mention keeps its place in the order.
        if (std::find(modes.begin(), modes.end(), *mode) == modes.end()) modes.push_back(*mode);
        if (comma == std::string_view::npos) break;
        text = text.substr(comma + 1);
    }
    return modes;
}

// "N:D" or "N", both from 1 to 100000.
bool parseRate(std::string_view text, int& numerator, int& denominator) {
    const std::size_t colon = text.find(':');
    // With no colon this takes the whole text and the denominator stays 1: "25" is 25/1,
    // "30000:1001" is 30000/1001. In "1:2:3" the denominator text is "2:3", which parseUnsigned
    // refuses.
    const std::optional<std::uint64_t> n = parseUnsigned(text.substr(0, colon), 100000);
    std::optional<std::uint64_t> d = std::uint64_t{1};
    if (colon != std::string_view::npos) d = parseUnsigned(text.substr(colon + 1), 100000);
    if (!n || !d || *n == 0 || *d == 0) return false;
    // The results are written only once both parts have passed, so a refused rate leaves the
    // caller's values alone. An accepted numerator is at least 1, which keeps 0 free to mean that
    // no rate was given.
    numerator = static_cast<int>(*n);
    denominator = static_cast<int>(*d);
    return true;
}

// One option at a time; `value` is the option's argument where it takes one.
class OptionReader {
public:
    explicit OptionReader(RenderOptions& o) : o_(o) {}
    bool takesValue(std::string_view name) const;
    std::string apply(std::string_view name, std::string_view value);
    // The record's frame count starts at 1, so its value cannot tell whether --frames was given;
    // the check against --until needs to know.
    bool framesGiven = false;

private:
    // Not owned: the record must outlive the reader, and is moved from only after the last apply.
    RenderOptions& o_;
};

// This list and the branches of apply must agree. An option that needs a value but is not listed
// here would reach apply with an empty one, and its argument would then be read as an option of
// its own.
bool OptionReader::takesValue(std::string_view name) const {
    static constexpr std::array<std::string_view, 12> withValue{
        "--desktop", "--modes", "--frames", "--until", "--capture", "--png", "--png-numbers",
        "--y4m", "--y4m-rate", "--script", "--script-file", "--answer"};
    return std::find(withValue.begin(), withValue.end(), name) != withValue.end();
}

// Returns an empty string on success and the message otherwise. The name comes with its dashes. A
// repeated option replaces the earlier value, except that --script adds to it and --script-file is
// refused the second time.
std::string OptionReader::apply(std::string_view name, std::string_view value) {
    const std::string v(value);
    if (name == "--help" || name == "-h") {
        o_.help = true;
    } else if (name == "--real-clock") {
        o_.realClock = true;
    } else if (name == "--progress") {
        o_.progress = ProgressLine::Mode::On;
    } else if (name == "--no-progress") {
        o_.progress = ProgressLine::Mode::Off;
    } else if (name == "--png-numbers") {
        if (value == "written") o_.pngNumbersWritten = true;
        else if (value == "presented") o_.pngNumbersWritten = false;
        else return "--png-numbers is 'presented' (a file's number is its frame's) or 'written' (0, 1, 2, ...), not '" + v + "'";
    } else if (name == "--desktop") {
        const std::optional<portable::DisplayMode> mode = parseMode(value);
        if (!mode) return "--desktop: '" + v + "' is not a mode WxHxBPP (BPP 8, 15, 16, 24, 32 or 32bgr)";
        o_.desktop = *mode;
    } else if (name == "--modes") {
        std::string error;
        std::optional<std::vector<portable::DisplayMode>> modes = parseModeList(value, error);
        if (!modes) return error;
        o_.modes = std::move(*modes);
        // Set for an empty list too, so that acceptedModes can tell "accept no mode" from "use the
        // default list".
        o_.modesGiven = true;
    } else if (name == "--frames") {
        const std::optional<std::uint64_t> n = parseUnsigned(value, maxFrames);
        if (!n || *n == 0) return "--frames needs a whole number from 1 to 100000000, not '" + v + "'";
        o_.frames = *n;
        framesGiven = true;
    } else if (name == "--until") {
        const std::optional<std::uint64_t> ms = parseUnsigned(value, maxClockMs);
        if (!ms || *ms == 0) return "--until needs a clock time in milliseconds from 1 to 2147483647, not '" + v + "'";
        o_.untilMs = static_cast<DWORD>(*ms);
    } else if (name == "--capture") {
        std::string error;
        std::optional<CaptureSelection> s = parseCaptureSelection(value, error);
        if (!s) return error;
        o_.capture = std::move(*s);
    } else if (name == "--png") {
        std::string error;
        // Parsed only to refuse a bad pattern early; the record keeps the text, and main parses it
        // again.
        if (!FrameFilePattern::parse(value, error)) return error;
        o_.pngPattern = v;
    } else if (name == "--y4m") {
        if (value.empty()) return "--y4m needs a file name or - for standard output";
        o_.y4mPath = v;
    } else if (name == "--y4m-rate") {
        if (!parseRate(value, o_.y4mRateNumerator, o_.y4mRateDenominator))
            return "--y4m-rate needs frames per second N or N:D (1 to 100000), not '" + v + "'";
    } else if (name == "--script") {
        // Each --script adds its text and a line end, which separates its last item from the next
        // option's first. Even an empty script leaves the text non-empty, so it still counts as
        // given beside --script-file.
        o_.scriptText += v;
        o_.scriptText += '\n';
    } else if (name == "--script-file") {
        if (value.empty()) return "--script-file needs a file name";
        // A non-empty name doubles as the mark that the option was given, which is why an empty
        // one is refused above.
        if (!o_.scriptFile.empty()) return "--script-file may be given once";
        o_.scriptFile = v;
    } else if (name == "--answer") {
        const std::optional<int> id = parseAnswer(value);
        if (!id) return "--answer needs a button: ok, cancel, abort, retry, ignore, yes, no or a number, not '" + v + "'";
        o_.answer = *id;
        o_.answerName = v;
    } else {
        return "unknown option '" + std::string(name) + "'";
    }
    return {};
}

}  // namespace

OptionsResult parseRenderOptions(const std::vector<std::string>& args) {
    OptionsResult result;
    RenderOptions o;
    OptionReader reader(o);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        // No value and an empty value differ: "--modes=" hands over an empty list, while "--modes"
        // takes the next argument.
        std::optional<std::string_view> value;
        if (arg.starts_with("--")) {
            // Only the first equals sign splits, so "--png=a=b%d.png" has the value "a=b%d.png".
            if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
        } else if (arg != "-h") {
            result.error = "unexpected argument '" + std::string(arg) + "' (options begin with --)";
            return result;
        }
        if (reader.takesValue(name)) {
            if (!value) {
                if (i + 1 >= args.size()) {
                    result.error = "option " + std::string(name) + " needs a value";
                    return result;
                }
                // The next argument is taken as it stands, even if it begins with a dash. This
                // lets "--y4m -" name standard output, and it makes "--frames --help" a bad frame
                // count rather than a request for help.
                value = args[++i];
            }
        } else if (value) {
            result.error = "option " + std::string(name) + " takes no value";
            return result;
        }
        if (std::string error = reader.apply(name, value.value_or("")); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    // Help skips the rules between options, so it is shown even beside a pair that would be
    // refused. An error met during the walk still wins over it.
    if (o.help) {
        result.options = std::move(o);
        return result;
    }
    if (reader.framesGiven && o.untilMs) {
        result.error = "give either --frames or --until, not both";
        return result;
    }
    if (!o.scriptText.empty() && !o.scriptFile.empty()) {
        result.error = "give either --script or --script-file, not both";
        return result;
    }
    // Frames count from 0, so --frames 10 presents 0 to 9 and a list ending in 10 is refused. Only
    // the last entry is looked at, which relies on the list being non-empty and in rising order.
    // With --until the number of frames is not known beforehand, so nothing is checked.
    if (!o.untilMs && o.capture.kind == CaptureSelection::Kind::List && o.capture.frames.back() >= o.frames) {
        result.error = "--capture names frame " + std::to_string(o.capture.frames.back()) + ", but the run presents frames 0 to " +
                       std::to_string(o.frames - 1) + " (--frames " + std::to_string(o.frames) + ")";
        return result;
    }
    if (o.pngPattern.empty() && o.pngNumbersWritten) {
        result.error = "--png-numbers needs --png";
        return result;
    }
    // A numerator other than 0 can only come from --y4m-rate, since parseRate refuses 0.
    if (o.y4mPath.empty() && o.y4mRateNumerator != 0) {
        result.error = "--y4m-rate needs --y4m";
        return result;
    }
    result.options = std::move(o);
    return result;
}

std::vector<portable::DisplayMode> acceptedModes(const RenderOptions& options) {
    // A given list is returned as it is, even when empty, and the desktop mode is not added to it;
    // main compares the two and has the display refuse an unlisted desktop mode.
    if (options.modesGiven) return options.modes;
    std::vector<portable::DisplayMode> modes{options.desktop};
    // The help text names these modes as the default for --modes, so a change here belongs there
    // too.
    const std::array<portable::DisplayMode, 3> usual{{
        {800, 600, portable::PixelLayout::Xrgb8888, 60},
        {800, 600, portable::PixelLayout::Rgb565, 60},
        {640, 480, portable::PixelLayout::Xrgb8888, 60},
    }};
    for (const portable::DisplayMode& m : usual) {
        // A desktop equal to one of these is not listed twice; three modes then come back instead
        // of four.
        if (std::find(modes.begin(), modes.end(), m) == modes.end()) modes.push_back(m);
    }
    return modes;
}

std::string usageText() {
    // Defaults and limits are written out by hand here, among them the 10000 ms of stallLimitMs,
    // and must follow the code. The raw string ends at the first closing parenthesis followed by a
    // double quote, so the text cannot contain that pair.
    return R"(Usage: tavrelle-render [OPTIONS]
Runs the player on an in-memory display and writes the frames it presents.

Display
  --desktop WxHxBPP     the desktop (default 1024x768x32); BPP is 8, 15 (5-5-5),
                        16 (5-6-5), 24, 32 or 32bgr (32 bits, red in the low byte)
  --modes LIST          full-screen modes the display accepts, comma-separated
                        (default: the desktop mode,800x600x32,800x600x16,640x480x32;
                        an empty list accepts none)
Length of the run (the window is then closed as by its close box)
  --frames N            stop after N presented frames (default 1)
  --until MS            stop when the clock reaches MS milliseconds
A run also ends when the program presents no frame for 10000 ms of its clock
after the script's last item (its window lies off a tiny desktop, say).
Output (frames are numbered from 0, the first presented frame)
  --capture WHICH       all, last (default), every:K (frames 0, K, 2K, ...) or N,N,...
  --png PATTERN         write each captured frame as a PNG; PATTERN holds one %d
                        for the number, e.g. out/f%05d.png
  --png-numbers HOW     presented (default): a file's number is its frame's;
                        written: files are numbered 0, 1, 2, ... in the order
                        written, so every:4 gives one unbroken sequence
  --y4m FILE            write the captured frames as one Y4M stream (4:2:0); - is
                        standard output. Every frame has the first frame's size: a
                        frame of another size (window and full screen) is scaled to it
  --y4m-rate N[:D]      frames per second in the stream header (default 100 for all
                        and lists, 100:K for every:K; the clock paces frames 10 ms apart).
                        With --real-clock each captured frame is repeated or dropped
                        by its clock time, so that the stream plays at the real pace
A frame is what a person would see: in a window its client area (the part on the
desktop), in full screen the whole display, as 8-bit RGB.
Input and faults
  --script TEXT         timed items "MS ACTION [ARGS]", separated by ; or new lines
  --script-file FILE    the same, read from FILE (errors name FILE:LINE)
      key NAME | keydown NAME | keyup NAME   NAME: a-z, 0-9, esc, enter, space, tab,
                        backspace, left, right, up, down, f1-f12, with alt+ shift+ ctrl+
      click left|right [X Y]   screen point, default the middle of the client area
      move X Y | minimise | restore | activate | deactivate | close
      menu about|web|fullscreen|exit|ID
      lose-surfaces | foreign-mode WxHxBPP | busy MS | lock-no-memory [N]
      refuse-mode WxHxBPP|window | allow-mode WxHxBPP|window | flip-still-drawing [N]
Other
  --real-clock          follow the real clock (default: a virtual clock that only
                        Sleep moves, so that two runs give the same bytes)
  --answer ID           the button message boxes and the About box return: ok
                        (default), cancel, abort, retry, ignore, yes, no or a number.
                        The About box takes ok, cancel and its site button (1004);
                        another answer ends the run when the box comes up (status 2)
  --progress            show a progress line on standard error during a long run
  --no-progress         never show it (by default it shows on a terminal only)
  --help                this text

The text of every message box goes to standard error. Exit status: the program's
own; 2 for bad options or an answer a box cannot take; 1 when output cannot be
written (the reason follows the file's name) or a presented frame could not be
copied for want of memory; 3 when the program presented no frame, or stopped
presenting frames before the run's end.
)";
}

}  // namespace render
