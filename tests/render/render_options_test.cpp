// tavrelle-render's command line: --help, and every kind of bad option refused with a message
// naming it, exit status 2 and nothing written.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/render/tool_run.h"

namespace render_test {
namespace {

TEST(RenderOptions, HelpListsTheOptionsAndRunsNothing) {
    Scratch scratch;
    const ToolResult r = runTool({"--help"}, scratch.dir());
    EXPECT_EQ(r.status, 0);
    // The names are searched for as plain text, so the help's layout may change freely, but a new
    // option has to be added to this list to be covered.
    for (const char* option : {"--desktop", "--modes", "--frames", "--until", "--capture", "--png", "--png-numbers",
                               "--y4m", "--y4m-rate", "--script", "--script-file", "--real-clock", "--answer",
                               "--progress", "--no-progress", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_TRUE(scratch.files().empty());
}

TEST(RenderOptions, ValueMayFollowAnEqualsSign) {
    Scratch scratch;
    // Two frames are numbered 0 and 1, and the whole directory listing is compared, so an extra
    // file would fail the test as well as a missing one.
    const ToolResult r = runTool({"--frames=2", "--capture=all", "--png=f%d.png"}, scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"f0.png", "f1.png"}));
}

TEST(RenderOptions, ScriptFileIsReadWithComments) {
    Scratch scratch;
    {
        std::FILE* f = std::fopen(scratch.path("s.txt").c_str(), "w");
        ASSERT_TRUE(f);
        // One text covers a comment on its own line, two items parted by a semicolon, a comment
        // after an item and an empty line.
        std::fputs("# full screen after a tenth of a second\n100 key alt+enter ; 150 key m # mosaic\n\n", f);
        // Closing flushes the text, which has to be complete on disk before the tool starts. The
        // tool is given the bare name s.txt, so it must resolve it in the scratch directory.
        std::fclose(f);
    }
    const ToolResult r = runTool({"--frames", "30", "--script-file", "s.txt", "--png", "f%d.png"}, scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --capture only the last frame is written, number 29 of 0 to 29. At about 10 ms a
    // frame it comes well after the Alt+Enter at 100 ms, so its width is the desktop's 1024 and
    // not the window's 720.
    const std::optional<PngImage> image = readPng(scratch.path("f29.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 1024);
}

// A mistake in a script file is shown where it is: the file's name and the line.
TEST(RenderOptions, ScriptFileErrorsNameTheFileAndLine) {
    Scratch scratch;
    {
        std::FILE* f = std::fopen(scratch.path("s.txt").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("# the mistake is on line 4\n100 key m ; 150 key p\n\n200 key q; 300 jump # high\n", f);
        std::fclose(f);
    }
    const ToolResult r = runTool({"--script-file", "s.txt", "--png", "f%d.png"}, scratch.dir());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("tavrelle-render: s.txt:4: script item 4 ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("has no action 'jump'"), std::string::npos) << r.err;
    // The script itself is the one file left, which shows that the valid items before the mistake
    // did not start a run.
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"s.txt"});
}

TEST(RenderOptions, PngNumbersNeedPngFiles) {
    Scratch scratch;
    // The value is a valid one, so the refusal can only come from the missing --png.
    const ToolResult r = runTool({"--png-numbers", "written"}, scratch.dir());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--png-numbers needs --png"), std::string::npos) << r.err;
}

// A progress line, forced on: redrawn in place on standard error, ended by a newline. The run
// follows the real clock so that it lasts longer than the second before the line first shows.
TEST(RenderOptions, ProgressCanBeForcedOnAndIsSilentByDefaultOffATerminal) {
    Scratch scratch;
    const std::vector<std::string> run{"--real-clock", "--until", "1600"};
    const ToolResult quiet = runTool(run, scratch.dir());
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    // The same run with one option more, so any difference on standard error comes from that
    // option.
    std::vector<std::string> forced = run;
    forced.push_back("--progress");
    const ToolResult shown = runTool(forced, scratch.dir());
    ASSERT_EQ(shown.status, 0) << shown.err;
    // rfind from position 0 matches only at the very start, so nothing may be printed before the
    // first carriage return.
    EXPECT_EQ(shown.err.rfind("\rtavrelle-render: clock ", 0), 0u) << shown.err;
    EXPECT_NE(shown.err.find(" of 1600 ms ("), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.back(), '\n');
    forced.push_back("--no-progress");  // the last word counts
    const ToolResult silenced = runTool(forced, scratch.dir());
    EXPECT_EQ(silenced.err, "");
}

// One refused command line. The name becomes part of the test's name, so it must be unique and
// made of letters and digits, as GoogleTest requires.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    std::string mention;  // a piece of the message
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in BadCase's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class RenderBadOptions : public testing::TestWithParam<BadCase> {};

TEST_P(RenderBadOptions, AreRefusedWithStatusTwo) {
    const BadCase& c = GetParam();
    Scratch scratch;
    // A valid --png goes first, so a tool that ran in spite of the bad option would leave a file
    // behind and fail the empty-directory check. Cases with a --png of their own add a second one
    // after it.
    std::vector<std::string> args{"--png", "never%d.png"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult r = runTool(args, scratch.dir());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("tavrelle-render: "), std::string::npos);
    EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
    EXPECT_TRUE(scratch.files().empty());
    // Messages belong on standard error alone, because standard output can carry the video stream
    // of --y4m -.
    EXPECT_EQ(r.out, "");
}

// Each case pairs its arguments with a piece of the message that tells its refusal from the
// others. CapturePastTheRun asks for frame 3 of a run whose frames are 0 to 2. ScriptSecondItem
// starts with a valid item, so the message has to count to 2. ScriptAndFile names a file that does
// not exist, so the clash must be reported before the file is opened. The lambda at the end turns
// the names into test names, such as Cases/RenderBadOptions.AreRefusedWithStatusTwo/ZeroFrames.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderBadOptions,
    testing::Values(
        BadCase{"UnknownOption", {"--colour"}, "--colour"},
        BadCase{"StrayArgument", {"frames"}, "frames"},
        BadCase{"MissingValue", {"--frames"}, "--frames needs a value"},
        BadCase{"ValueOnFlag", {"--real-clock=yes"}, "takes no value"},
        BadCase{"ZeroFrames", {"--frames", "0"}, "--frames"},
        BadCase{"WordFrames", {"--frames", "ten"}, "ten"},
        BadCase{"NegativeUntil", {"--until", "-5"}, "--until"},
        BadCase{"FramesAndUntil", {"--frames", "3", "--until", "100"}, "not both"},
        BadCase{"DesktopDepth", {"--desktop", "1024x768x12"}, "1024x768x12"},
        BadCase{"DesktopShape", {"--desktop", "1024x768"}, "1024x768"},
        BadCase{"DesktopTooLarge", {"--desktop", "90000x768x32"}, "90000x768x32"},
        BadCase{"ModesItem", {"--modes", "800x600x32,big"}, "big"},
        BadCase{"CaptureWord", {"--capture", "most"}, "most"},
        BadCase{"CaptureEveryZero", {"--capture", "every:0"}, "every:K"},
        BadCase{"CapturePastTheRun", {"--frames", "3", "--capture", "1,3"}, "frame 3"},
        BadCase{"PngWithoutConversion", {"--png", "frame.png"}, "needs one %d"},
        BadCase{"PngTwoConversions", {"--png", "f%d-%d.png"}, "more than one"},
        BadCase{"PngOtherConversion", {"--png", "f%s.png"}, "only one %d"},
        BadCase{"PngPrecision", {"--png", "f%.3d.png"}, "only one %d"},
        BadCase{"Y4mRateZero", {"--y4m", "s.y4m", "--y4m-rate", "0"}, "--y4m-rate"},
        BadCase{"Y4mRateAlone", {"--y4m-rate", "25"}, "needs --y4m"},
        BadCase{"AnswerWord", {"--answer", "maybe"}, "maybe"},
        BadCase{"PngNumbersWord", {"--png-numbers", "sorted"}, "sorted"},
        BadCase{"ScriptTime", {"--script", "soon key m"}, "clock time"},
        BadCase{"ScriptAction", {"--script", "100 kee m"}, "kee"},
        BadCase{"ScriptKeyName", {"--script", "100 key ctrl+"}, "ctrl+"},
        BadCase{"ScriptKeyArguments", {"--script", "100 key m n"}, "key NAME"},
        BadCase{"ScriptClickButton", {"--script", "100 click middle"}, "middle"},
        BadCase{"ScriptClickPoint", {"--script", "100 click left 5"}, "[X Y]"},
        BadCase{"ScriptMode", {"--script", "100 foreign-mode 1x1"}, "1x1"},
        BadCase{"ScriptMenu", {"--script", "100 menu open"}, "open"},
        BadCase{"ScriptSecondItem", {"--script", "100 key m; 200 busy"}, "script item 2"},
        BadCase{"ScriptAndFile", {"--script", "100 key m", "--script-file", "s.txt"}, "not both"},
        BadCase{"ScriptFileMissing", {"--script-file", "nowhere.txt"}, "nowhere.txt: No such file or directory"},
        BadCase{"ScriptFileDirectory", {"--script-file", "."}, "script file .: Is a directory"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render_test
