// The player's command line: what each sound line asks for, every kind of mistake refused with a
// message naming it, the help listing every option, and the version line built from the version
// block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/player/player_options.h"

namespace {

using player::OptionsResult;
using player::parsePlayerOptions;

// The name also becomes the test's name suffix, so it may hold only letters, digits and
// underscores and must be unique within its suite.
struct SoundCase {
    const char* name;
    std::vector<std::string_view> args;
    bool help;
    bool version;
};
// gtest finds this by argument type, so it has to stay in the namespace of SoundCase. Without it a
// failure would print the raw bytes of the struct.
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerSoundLines : public testing::TestWithParam<SoundCase> {};

TEST_P(PlayerSoundLines, AskForWhatTheyName) {
    const SoundCase& c = GetParam();
    const OptionsResult r = parsePlayerOptions(c.args);
    // An ASSERT, because options is dereferenced below and is empty for a refused line. The
    // parser's own message is printed to show why.
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options->help, c.help);
    EXPECT_EQ(r.options->version, c.version);
}

// Help and version given together are both reported; the parser does not choose between them.
// Repeating an option, even in its other spelling, is no mistake.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerSoundLines,
                         testing::Values(SoundCase{"NoArguments", {}, false, false},
                                         SoundCase{"Help", {"--help"}, true, false},
                                         SoundCase{"ShortHelp", {"-h"}, true, false},
                                         SoundCase{"Version", {"--version"}, false, true},
                                         SoundCase{"Both", {"--version", "--help"}, true, true},
                                         SoundCase{"Repeated", {"--help", "-h"}, true, false}),
                         [](const testing::TestParamInfo<SoundCase>& info) { return info.param.name; });

struct BadCase {
    const char* name;
    std::vector<std::string_view> args;
    std::string message;  // the whole message: it names the argument at fault
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Serves two lists: the general mistakes under the prefix Cases and the window mistakes further
// down under WindowCases. The prefixes keep the generated test names apart.
class PlayerBadLines : public testing::TestWithParam<BadCase> {};

TEST_P(PlayerBadLines, AreRefusedWithAMessage) {
    const BadCase& c = GetParam();
    const OptionsResult r = parsePlayerOptions(c.args);
    // One mistake discards the whole line. UnknownAfterHelp shows it: a sound --help before the
    // unknown option neither ends the parsing nor survives it.
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.error, c.message);
}

// A dash with something after it makes an argument an option, so "--" is an unknown option and not
// an end-of-options mark, while a lone "-" and an empty string are stray arguments. "-help" is not
// split into -h and a rest. An equals sign on a flag is refused even when nothing follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerBadLines,
    testing::Values(
        BadCase{"UnknownLong", {"--colour"}, "unknown option '--colour'"},
        BadCase{"UnknownShort", {"-x"}, "unknown option '-x'"},
        BadCase{"UnknownAfterHelp", {"--help", "--full"}, "unknown option '--full'"},
        BadCase{"NearMiss", {"--helps"}, "unknown option '--helps'"},
        BadCase{"SingleDashLong", {"-help"}, "unknown option '-help'"},
        BadCase{"ValueOnFlag", {"--version=2"}, "option '--version' takes no value"},
        BadCase{"EmptyValueOnFlag", {"--help="}, "option '--help' takes no value"},
        BadCase{
            "Stray", {"picture.jpg"}, "unexpected argument 'picture.jpg' (the player takes only options)"},
        BadCase{"Dash", {"-"}, "unexpected argument '-' (the player takes only options)"},
        BadCase{"DoubleDash", {"--"}, "unknown option '--'"},
        BadCase{"EmptyArgument", {""}, "unexpected argument '' (the player takes only options)"},
        // The Windows program's own switches mean nothing here.
        BadCase{"WindowsSwitch", {"/s"}, "unexpected argument '/s' (the player takes only options)"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// ---- someone else's window

struct WindowCase {
    const char* name;
    std::vector<std::string_view> args;
    bool root;
    // 0 is free to mean none, because the parser refuses it as an id; the ZeroId case below checks
    // that.
    unsigned long windowId;  // 0: none
    bool centre;
};
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

// Covers the lines that draw into an existing window, by --root or by --window-id, with or without
// --centre.
class PlayerWindowLines : public testing::TestWithParam<WindowCase> {};

TEST_P(PlayerWindowLines, NameTheWindowAndThePlacement) {
    const WindowCase& c = GetParam();
    const OptionsResult r = parsePlayerOptions(c.args);
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->root, c.root);
    // value_or(0) turns a missing id into 0, so one comparison covers both the lines with an id
    // and those without.
    EXPECT_EQ(r.options->windowId.value_or(0), c.windowId);
    EXPECT_EQ(r.options->centre, c.centre);
}

// The value may follow as its own argument or after an equals sign. 4194311 and 0x400007 are the
// same id in both notations, and 0x2a is 2 * 16 + 10 = 42. "-root" is taken with one dash,
// although "-help" is not. In IdCentred --centre comes before the option it belongs to, so the
// order does not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerWindowLines,
    testing::Values(WindowCase{"Root", {"--root"}, true, 0, false},
                    WindowCase{"ScreenSaverSpelling", {"-root"}, true, 0, false},
                    WindowCase{"RootCentred", {"-root", "--centre"}, true, 0, true},
                    WindowCase{"DecimalId", {"--window-id", "4194311"}, false, 4194311, false},
                    WindowCase{"HexId", {"--window-id=0x400007"}, false, 0x400007, false},
                    WindowCase{"UpperHexId", {"--window-id", "0X1A2B"}, false, 0x1A2B, false},
                    WindowCase{"IdCentred", {"--centre", "--window-id", "0x2a"}, false, 42, true}),
    [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// A missing value and a malformed one get different messages, and the malformed one is quoted.
// TwoWindows and CentreAlone are faults of the line as a whole: since --centre may come first, its
// check has to wait until all arguments are read.
INSTANTIATE_TEST_SUITE_P(
    WindowCases, PlayerBadLines,
    testing::Values(
        BadCase{"NoId", {"--window-id"}, "option '--window-id' needs a value (ID)"},
        BadCase{"WordForId", {"--window-id", "desk"}, "option '--window-id' needs an X window id, decimal or 0x hex: 'desk'"},
        BadCase{"ZeroId", {"--window-id", "0"}, "option '--window-id' needs an X window id, decimal or 0x hex: '0'"},
        BadCase{"BareHex", {"--window-id", "0x"}, "option '--window-id' needs an X window id, decimal or 0x hex: '0x'"},
        BadCase{"HexWithoutPrefix", {"--window-id", "4a"},
                "option '--window-id' needs an X window id, decimal or 0x hex: '4a'"},
        BadCase{"NegativeId", {"--window-id=-5"}, "option '--window-id' needs an X window id, decimal or 0x hex: '-5'"},
        BadCase{"IdBeyond32Bits", {"--window-id", "0x100000000"},
                "option '--window-id' needs an X window id, decimal or 0x hex: '0x100000000'"},
        BadCase{"ValueOnRoot", {"--root=yes"}, "option '--root' takes no value"},
        BadCase{"TwoWindows", {"--root", "--window-id", "7"},
                "--root and --window-id each name a window to draw in: give one"},
        BadCase{"CentreAlone", {"--centre"}, "--centre goes with --root or --window-id"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// The upper limit is 32 bits: 4294967295 = 0xFFFFFFFF is the largest id, and one more is refused.
// Leading zeros are fine. Spaces and signs are refused, though strtoul would accept a leading one,
// so a parser built on it would need its own check.
TEST(PlayerWindowId, ReadsDecimalAndHexAsScreenSaversWriteIt) {
    const struct {
        std::string_view text;
        unsigned long id;  // 0: not an id
    } cases[] = {
        {"1", 1},          {"0x1", 1},       {"0x0040000b", 0x40000b}, {"4294967295", 0xFFFFFFFF},
        {"4294967296", 0}, {"0xffffffff", 0xFFFFFFFF},             {"", 0},
        {" 12", 0},        {"12 ", 0},       {"+12", 0},               {"0x-1", 0},
    };
    // The text is quoted in the failure message so that the empty string and the cases with a
    // space at either end can be told apart.
    for (const auto& c : cases) EXPECT_EQ(player::parseWindowId(c.text).value_or(0), c.id) << '"' << c.text << '"';
}

TEST(PlayerHelp, ListsEveryOptionOnItsOwnLine) {
    const std::string help = player::helpText();
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(help.rfind("Usage: tavrelle [OPTION]...\n", 0), 0u) << help;
    // The line breaks on both sides pin the option to a line of its own, and the spaces inside
    // make the column layout part of the check.
    EXPECT_NE(help.find("\n  -h, --help            print this help and exit\n"), std::string::npos) << help;
    EXPECT_NE(help.find("\n      --version         print the version and exit\n"), std::string::npos) << help;
    EXPECT_NE(help.find("\n  -root, --root         draw on the root window, or in XSCREENSAVER_WINDOW\n"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("\n      --window-id ID    draw in the X window ID (decimal or 0x hex)\n"), std::string::npos)
        << help;
}

// The four numbers are joined with dots in array order. The 0 must not be dropped, and 65535, the
// largest 16-bit value, must print in full; read as a signed 16-bit number it would come out as
// -1.
TEST(PlayerVersion, ComesFromTheVersionBlock) {
    portable::VersionResource version;
    version.productName = "Tavrelles Player";
    version.productVersion[0] = 1;
    version.productVersion[1] = 20;
    version.productVersion[2] = 0;
    version.productVersion[3] = 65535;
    version.fileVersion[0] = 9;  // the product's version is the one shown
    EXPECT_EQ(player::versionText(version), "tavrelle (Tavrelles Player) 1.20.0.65535\n");
}

}  // namespace
