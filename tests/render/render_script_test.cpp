// tavrelle-render's scripts: keys, clicks, menu choices, window events and display faults reach
// the program at their clock times; the run ends with the program's status and every message
// box's text on standard error.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "tests/render/tool_run.h"

namespace render_test {
namespace {

struct ScriptRun {
    ToolResult result;
    std::vector<std::string> pngs;
    std::optional<PngImage> last;  // the highest-numbered frame written
};

// Runs with every frame written as f%03d.png.
ScriptRun runScript(Scratch& scratch, int frames, const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--frames", std::to_string(frames), "--capture", "all", "--png", "f%03d.png",
                                  "--script", script};
    args.insert(args.end(), extra.begin(), extra.end());
    ScriptRun run;
    run.result = runTool(args, scratch.dir());
    for (const std::string& f : scratch.files())
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".png") == 0) run.pngs.push_back(f);
    if (!run.pngs.empty()) run.last = readPng(scratch.path(run.pngs.back()));
    return run;
}

bool isBlack(std::uint32_t p) { return p == 0; }

// ---- keys

// Style 1 of the mosaic: every 8 x 16 cell is one solid colour.
void expectSolidCells(const PngImage& image) {
    int mixed = 0;
    for (int cy = 0; cy < 300; cy += 16)
        for (int cx = 0; cx < 720; cx += 8) {
            const std::uint32_t first = image.pixel(cx, cy);
            for (int y = cy; y < cy + 16; ++y)
                for (int x = cx; x < cx + 8; ++x)
                    if (image.pixel(x, y) != first) {
                        ++mixed;
                        y = cy + 16;
                        break;
                    }
        }
    EXPECT_EQ(mixed, 0);
}

// The centred 720 x 540 work surface on an 800 x 600 display: 40 black columns on each side.
void expectCentredOnBlack(const PngImage& image) {
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);
    int blackBorder = 0;
    int blackInside = 0;
    for (int y = 40; y < 560; y += 5) {
        blackBorder += isBlack(image.pixel(10, y)) && isBlack(image.pixel(39, y)) && isBlack(image.pixel(770, y));
        blackInside += isBlack(image.pixel(400, y));
    }
    EXPECT_EQ(blackBorder, 104);
    EXPECT_LT(blackInside, 10);
}

struct KeyCase {
    const char* name;
    std::string script;
    std::vector<std::string> extra;
    int width;
    int height;
    std::function<void(const PngImage&)> check;  // of the last frame, may be empty
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class RenderKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(RenderKeys, ReachTheProgram) {
    const KeyCase& c = GetParam();
    Scratch scratch;
    const ScriptRun run = runScript(scratch, 40, c.script, c.extra);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.pngs.size(), 40u);
    ASSERT_TRUE(run.last);
    EXPECT_EQ(run.last->width, c.width);
    EXPECT_EQ(run.last->height, c.height);
    if (c.check) c.check(*run.last);
}

INSTANTIATE_TEST_SUITE_P(
    Script, RenderKeys,
    testing::Values(
        KeyCase{"MosaicSolidCells", "100 key m", {}, 720, 540, expectSolidCells},
        KeyCase{"MosaicBlackBackground", "100 key m; 110 key m; 120 key m; 130 key m", {}, 720, 540,
                [](const PngImage& image) {
                    int black = 0;
                    for (int y = 0; y < 300; ++y)
                        for (int x = 0; x < 720; ++x) black += isBlack(image.pixel(x, y));
                    EXPECT_GT(black, 720 * 300 / 2);  // style 4: coloured digits on black
                }},
        KeyCase{"AltEnterDesktopMode", "100 key alt+enter", {}, 1024, 768, {}},
        KeyCase{"AltEnterListedMode", "100 key alt+enter", {"--modes", "800x600x32,800x600x16"}, 800, 600, {}},
        KeyCase{"AltEnterEightBitDesktop", "100 key alt+enter", {"--desktop", "1024x768x8"}, 800, 600, {}},
        KeyCase{"AltEnterSixteenBitOnly", "100 key alt+enter", {"--modes", "800x600x16"}, 800, 600, {}},
        KeyCase{"AltEnterTwiceBackToWindow", "100 key alt+enter; 200 key alt+enter", {}, 720, 540, {}},
        KeyCase{"TCentresOnBlack", "100 key t", {"--modes", "800x600x32"}, 800, 600, expectCentredOnBlack},
        KeyCase{"KeyDownAndUpApart", "100 keydown t; 150 keyup t", {"--modes", "800x600x16"}, 800, 600,
                expectCentredOnBlack},
        KeyCase{"MenuFullScreen", "100 menu fullscreen", {}, 1024, 768, {}},
        KeyCase{"MenuAboutReturnsOk", "100 menu about", {}, 720, 540, {}},
        KeyCase{"RedLowDesktop", "100 key alt+enter", {"--desktop", "640x480x32bgr", "--modes", "640x480x32bgr"}, 640,
                480, {}},
        KeyCase{"FifteenBitDesktopWindow", "", {"--desktop", "1024x768x15"}, 720, 540, {}},
        KeyCase{"TwentyFourBitDesktopWindow", "", {"--desktop", "1024x768x24"}, 720, 540, {}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The last frame of a run with `script` and of one without it.
std::optional<PngImage> lastFrame(int frames, const std::string& script) {
    Scratch scratch;
    const ToolResult r = runTool({"--frames", std::to_string(frames), "--png", "f.%d.png", "--script", script},
                                 scratch.dir());
    EXPECT_EQ(r.status, 0) << r.err;
    return readPng(scratch.path("f." + std::to_string(frames - 1) + ".png"));
}

std::pair<PngImage, PngImage> frameWithAndWithout(const std::string& script, int frames) {
    const std::optional<PngImage> with = lastFrame(frames, script);
    const std::optional<PngImage> without = lastFrame(frames, "");
    if (!with || !without) return {};
    return {*with, *without};
}

bool rowsEqual(const PngImage& a, const PngImage& b, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

TEST(RenderInput, PShowsTheInfoLineAtTheTopOnly) {
    // The line shows its first text once a measuring interval has passed.
    const auto [with, without] = frameWithAndWithout("100 key p", 130);
    ASSERT_EQ(with.width, 720);
    EXPECT_FALSE(rowsEqual(with, without, 0, 24));
    EXPECT_TRUE(rowsEqual(with, without, 40, 540));
}

TEST(RenderInput, ClickAndOtherKeysToggleTheOverlay) {
    for (const std::string script : {"100 click left", "100 click right 400 300", "100 key space", "100 key shift+q"}) {
        const auto [with, without] = frameWithAndWithout(script, 60);
        ASSERT_EQ(with.width, 720) << script;
        EXPECT_FALSE(rowsEqual(with, without, 0, 500)) << script;
    }
}

TEST(RenderInput, EscClosesTheWindowBeforeTheFrameCount) {
    Scratch scratch;
    const ScriptRun run = runScript(scratch, 100, "100 key esc");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_GE(run.pngs.size(), 9u);
    EXPECT_LE(run.pngs.size(), 11u);
}

TEST(RenderInput, MinimisedWindowShowsNoFramesUntilRestored) {
    Scratch scratch;
    const ToolResult r = runTool({"--until", "1000", "--capture", "all", "--png", "f%03d.png", "--script",
                                  "100 minimise; 600 restore"},
                                 scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    // About 10 frames before 100 ms and about 40 after 600 ms, none in between.
    const std::size_t count = scratch.files().size();
    EXPECT_GE(count, 40u);
    EXPECT_LE(count, 60u);
}

// ---- faults

struct FaultCase {
    const char* name;
    std::string script;
    std::vector<std::string> extra;
    int width;
    int height;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RenderFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(RenderFaults, AreSurvivedWithoutAMessage) {
    const FaultCase& c = GetParam();
    Scratch scratch;
    const ScriptRun run = runScript(scratch, 60, c.script, c.extra);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.pngs.size(), 60u);
    ASSERT_TRUE(run.last);
    EXPECT_EQ(run.last->width, c.width);
    EXPECT_EQ(run.last->height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Script, RenderFaults,
    testing::Values(
        FaultCase{"LoseSurfacesInWindow", "100 lose-surfaces", {}, 720, 540},
        FaultCase{"LoseSurfacesFullScreen", "100 key alt+enter; 200 lose-surfaces", {}, 1024, 768},
        FaultCase{"ForeignModeInWindow", "100 foreign-mode 800x600x16", {}, 720, 540},
        // The display stays in the mode the other program set, which is then the desktop's own.
        FaultCase{"ForeignModeFullScreen", "100 key alt+enter; 200 foreign-mode 640x480x32", {}, 640, 480},
        FaultCase{"BusyDisplay", "100 key alt+enter; 200 busy 300", {}, 1024, 768},
        FaultCase{"RefusedDesktopMode", "100 refuse-mode 1024x768x32; 150 key alt+enter", {}, 800, 600},
        FaultCase{"RefusedAndAllowedAgain",
                  "100 refuse-mode 1024x768x32; 150 key alt+enter; 200 key alt+enter; 250 allow-mode 1024x768x32; "
                  "300 key alt+enter",
                  {},
                  1024,
                  768},
        FaultCase{"RefusedWindowOnReturn", "100 key alt+enter; 200 refuse-mode window; 300 key alt+enter", {}, 1024, 768},
        FaultCase{"LockWithoutMemory", "100 lock-no-memory 3", {}, 720, 540},
        FaultCase{"FlipStillDrawing", "100 key alt+enter; 200 flip-still-drawing 5", {}, 1024, 768},
        FaultCase{"WindowEvents", "100 deactivate; 300 activate; 350 move 10 10", {}, 720, 540}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(RenderFaults, BusyDisplayPausesFullScreenFrames) {
    Scratch scratch;
    const ToolResult r = runTool({"--until", "1000", "--capture", "all", "--png", "f%03d.png", "--script",
                                  "100 key alt+enter; 200 busy 500"},
                                 scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    // 20 frames before the hold and about 30 after it ends at 700 ms.
    EXPECT_LT(scratch.files().size(), 60u);
    EXPECT_GT(scratch.files().size(), 40u);
}

struct BoxCase {
    const char* name;
    std::string script;
    std::vector<std::string> extra;
    int code;
    int status;  // a run that presents no frame at all ends with 3
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class RenderMessageBoxes : public testing::TestWithParam<BoxCase> {};

TEST_P(RenderMessageBoxes, PrintTheErrorBoxAndEndWithTheProgramsStatus) {
    const BoxCase& c = GetParam();
    Scratch scratch;
    const ScriptRun run = runScript(scratch, 100, c.script, c.extra);
    EXPECT_EQ(run.result.status, c.status);
    EXPECT_EQ(run.result.err.rfind(errorBoxText(c.code) + "\n", 0), 0u) << run.result.err;
    EXPECT_LT(run.pngs.size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(
    Script, RenderMessageBoxes,
    testing::Values(
        // No mode at all at start: exit code 1.
        BoxCase{"NoDisplayAtStart", "0 refuse-mode window", {"--modes", ""}, 1, 3},
        // The window's mode changed and no mode comes back: exit code 2.
        BoxCase{"NoModeAfterForeignChange", "100 refuse-mode window; 100 refuse-mode 800x600x16; 150 foreign-mode 800x600x16",
                {"--modes", ""}, 2, 0},
        // Back from full screen finds neither a window nor a full-screen mode: exit code 3.
        BoxCase{"NoModeOnToggleBack",
                "100 key alt+enter; 200 refuse-mode window; 200 refuse-mode 1024x768x32; 200 refuse-mode 800x600x32; "
                "200 refuse-mode 800x600x16; 300 key alt+enter",
                {},
                3, 0}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// ---- answers, tiny desktops and runs that stop presenting

struct AnswerCase {
    const char* name;
    std::string answer;
    int status;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class RenderAboutAnswers : public testing::TestWithParam<AnswerCase> {};

// The About box has no button for a message box's answers or a stray number: said at once, the
// box closed, the run ended as a usage error; its own answers let the run go on to its end.
TEST_P(RenderAboutAnswers, ThatTheBoxCannotTakeAreAUsageErrorSaidAtOnce) {
    const AnswerCase& c = GetParam();
    Scratch scratch;
    const ScriptRun run = runScript(scratch, 30, "100 menu about", {"--answer", c.answer});
    EXPECT_EQ(run.result.status, c.status) << run.result.err;
    if (c.status == 0) {
        EXPECT_EQ(run.result.err, "");
        EXPECT_EQ(run.pngs.size(), 30u);
        return;
    }
    EXPECT_NE(run.result.err.find("at 100 ms the box \"About\" has no button for --answer " + c.answer),
              std::string::npos)
        << run.result.err;
    EXPECT_NE(run.result.err.find("it takes ok, cancel or 1004"), std::string::npos) << run.result.err;
    EXPECT_LT(run.pngs.size(), 20u);  // the run ended right after the box
}

INSTANTIATE_TEST_SUITE_P(Answers, RenderAboutAnswers,
                         testing::Values(AnswerCase{"No", "no", 2}, AnswerCase{"Abort", "abort", 2},
                                         AnswerCase{"Yes", "yes", 2}, AnswerCase{"Number", "99", 2},
                                         AnswerCase{"Ok", "ok", 0}, AnswerCase{"Cancel", "cancel", 0}),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// On a desktop too small for any of the client area, the run ends by itself, says so and fails.
TEST(RenderStalls, ATinyDesktopEndsTheRunWithStatusThree) {
    for (const char* desktop : {"10x10x32", "40x40x32"}) {
        Scratch scratch;
        const ToolResult r = runTool({"--desktop", desktop, "--png", "f%d.png"}, scratch.dir());
        EXPECT_EQ(r.status, 3) << desktop;
        EXPECT_NE(r.err.find("has presented no frame for 10000 ms of its clock (since the start)"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("tavrelle-render: the program presented no frame"), std::string::npos) << r.err;
        EXPECT_TRUE(scratch.files().empty()) << desktop;
    }
}

// Where part of the client area is on the desktop, that part is what the run writes.
TEST(RenderStalls, ASmallDesktopShowsTheVisiblePartOfTheWindow) {
    Scratch scratch;
    const ToolResult r = runTool({"--desktop", "60x60x32", "--frames", "3", "--png", "f%d.png"}, scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::optional<PngImage> image = readPng(scratch.path("f2.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 56);
    EXPECT_EQ(image->height, 16);
}

// Frames stop when another program makes the desktop too small for the window: the run does not
// wait for the frames it was asked for for ever.
TEST(RenderStalls, FramesThatStopComingEndTheRunAfterTheScript) {
    Scratch scratch;
    const ScriptRun run = runScript(scratch, 500, "100 foreign-mode 10x10x32");
    EXPECT_EQ(run.result.status, 3);
    EXPECT_NE(run.result.err.find("(since its last frame) and the script has nothing left"), std::string::npos)
        << run.result.err;
    EXPECT_GE(run.pngs.size(), 8u);
    EXPECT_LE(run.pngs.size(), 12u);
}

// Displays too small for the picture or its captions, stretched or centred: frames go on at the
// display's size until the end of the run.
TEST(RenderSmallModes, KeepPresentingAtTheDisplaysSize) {
    const struct {
        const char* desktop;
        std::string script;
        std::vector<std::string> extra;
        int width, height;
    } cases[] = {
        {"8000x16x32", "100 key s", {}, 8000, 16},
        {"3x5000x32", "100 key s", {}, 3, 5000},
        {"1x1x32", "100 key s", {}, 1, 1},
        {"640x480x32", "100 key t", {}, 640, 480},
        {"1024x768x32", "100 key t; 1000 foreign-mode 640x480x24", {"--modes", "1024x768x32,640x480x24"}, 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop + (" " + c.script));
        Scratch scratch;
        std::vector<std::string> args{"--desktop", c.desktop, "--until", "2000", "--png", "f%d.png", "--script",
                                      c.script};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolResult r = runTool(args, scratch.dir());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(scratch.files().size(), 1u);
        // The last frame, from the end of the run: not the program's last gasp at the switch.
        const std::string name = scratch.files().front();
        EXPECT_GT(std::stoi(name.substr(1)), 150) << name;
        const std::optional<PngImage> image = readPng(scratch.path(name));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
    }
}

TEST(RenderInput, LastFrameIsTheLastPresentedWhenTheProgramEndsEarly) {
    Scratch scratch;
    const ToolResult r = runTool({"--frames", "100", "--png", "f%03d.png", "--script", "100 key esc"}, scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> files = scratch.files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_LT(files[0], "f020.png");
    EXPECT_GE(files[0], "f008.png");
}

}  // namespace
}  // namespace render_test
