// Display modes end to end: the start-up and toggle fallback orders with modes refused, the way
// back to the window, foreign mode changes, an 8-bit desktop and the full-screen cursor.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32.h"
#include "present/canvas_conversion.h"
#include "present/display_device.h"
#include "resources/resource_ids.h"
#include "shared/player_state.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::DisplayMode;
using portable::HeadlessFault;
using portable::PixelLayout;
using testing_support::ProgramRun;

// Drives whole program runs against a simulated display on which chosen modes can be refused or
// changed at set times, and checks which mode the program ends up in. Each test first schedules
// its faults, key presses and probes by time in milliseconds, then run.run() plays them, and the
// recorded frames and probed values are judged afterwards. The program's own state is read through
// the shared playerState, both during the run and after it. Apart from the palette test, the runs
// start on a 1024 x 768 desktop with 32 bits.
const DisplayMode desktopMode{1024, 768, PixelLayout::Xrgb8888, 60};
const DisplayMode mode800x32{800, 600, PixelLayout::Xrgb8888, 60};
const DisplayMode mode800x16{800, 600, PixelLayout::Rgb565, 60};

// What a presented frame showed, and the program's view of its display at that moment.
struct Shown {
    DWORD timeMs;
    bool fullScreen;
    int width, height;  // of the captured area
    int displayWidth, displayHeight, displayDepth;
};

// Collects one entry per presented frame, reading playerState at that moment because a later mode
// switch overwrites it. The handler keeps a reference to the vector, so the vector must live until
// run.run() returns, and it takes the place of any onFrame handler set before.
void recordFrames(ProgramRun& run, std::vector<Shown>& shown) {
    run.onFrame = [&shown](const portable::CapturedFrame& f) {
        shown.push_back({f.timeMs, f.fullScreen, f.width, f.height, playerState.displayWidth,
                         playerState.displayHeight, playerState.displayDepth});
    };
}

// Bit flags that can be joined: windowed | desktop is 1 | 2 = 3 and leaves both 800 x 600 modes
// usable.
enum Refusal : unsigned { none = 0, windowed = 1, desktop = 2, full32 = 4, full16 = 8 };

// Schedules one fault for each set bit, all at the same time; none schedules nothing. Refusals
// from several calls add up, which lets a test block the window at the start and the other modes
// later.
void refuse(ProgramRun& run, DWORD atMs, unsigned which) {
    if (which & windowed) run.fault(atMs, HeadlessFault::refuseWindowed());
    if (which & desktop) run.fault(atMs, HeadlessFault::refuseMode(desktopMode));
    if (which & full32) run.fault(atMs, HeadlessFault::refuseMode(mode800x32));
    if (which & full16) run.fault(atMs, HeadlessFault::refuseMode(mode800x16));
}

// Shared by the start-up and toggle tables: the modes refused, then the state expected once the
// program has settled.
struct ModeCase {
    const char* name;
    unsigned refused;
    bool fullScreen;
    int width, height, depth;
};

// Start-up order: window, desktop mode, 800 x 600 x 32, 800 x 600 x 16.
const ModeCase startCases[] = {
    {"window", none, false, 720, 540, 32},
    {"desktop", windowed, true, 1024, 768, 32},
    {"full32", windowed | desktop, true, 800, 600, 32},
    {"full16", windowed | desktop | full32, true, 800, 600, 16},
};

// A suite of its own, so that start-up cases are not mixed with the toggle cases, which use the
// same parameter type.
class StartUpOrder : public ::testing::TestWithParam<ModeCase> {};

// The refusals are in force from time 0, before the first mode is tried. With windowed | desktop
// refused, for example, the third choice of 800 x 600 x 32 must be taken.
TEST_P(StartUpOrder, TakesTheFirstModeThatCanBeSetUp) {
    const ModeCase& c = GetParam();
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 300));
    refuse(run, 0, c.refused);
    std::vector<Shown> shown;
    recordFrames(run, shown);

    EXPECT_EQ(run.run(), 0);
    ASSERT_FALSE(shown.empty());
    // No key is pressed in this run, so every frame must already be in the expected mode; a single
    // frame in another one fails the test.
    for (const Shown& s : shown) {
        EXPECT_EQ(s.fullScreen, c.fullScreen) << s.timeMs;
        EXPECT_EQ(s.width, c.width) << s.timeMs;
        EXPECT_EQ(s.height, c.height) << s.timeMs;
    }
    // The program's own idea of its display must agree with what was captured. Depth is checked
    // only here, as 800 x 600 x 32 and 800 x 600 x 16 have the same captured size.
    const Shown& last = shown.back();
    EXPECT_EQ(last.displayWidth, c.width);
    EXPECT_EQ(last.displayHeight, c.height);
    EXPECT_EQ(last.displayDepth, c.depth);
    EXPECT_TRUE(run.messageBoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, StartUpOrder, ::testing::ValuesIn(startCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two codes are involved: the error box carries 1, while the program itself still returns 0.
TEST(StartUpOrder, NoModeAtAllShowsExitCodeOneAndEndsWithStatusZero) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 300));
    refuse(run, 0, windowed | desktop | full32 | full16);
    std::vector<Shown> shown;
    recordFrames(run, shown);

    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(run.host.boxes().size(), 1u);
    const portable::RecordedBox& box = run.host.boxes().front();
    EXPECT_EQ(box.caption, "Tavrelles Player");
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts.front(), testing_support::errorBoxText(1));
    EXPECT_EQ(box.type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(playerState.display, nullptr);  // the device was destroyed before the box
}

// Toggle from the window: desktop mode, 800 x 600 x 32, 800 x 600 x 16, then the window again.
const ModeCase toggleCases[] = {
    {"desktop", none, true, 1024, 768, 32},
    {"full32", desktop, true, 800, 600, 32},
    {"full16", desktop | full32, true, 800, 600, 16},
    {"backToWindow", desktop | full32 | full16, false, 720, 540, 32},
};

class ToggleFromWindow : public ::testing::TestWithParam<ModeCase> {};

// The window is not refused in any of the cases, so start-up always succeeds and the first frame
// is windowed. The refusals only matter for the toggle at 100 ms.
TEST_P(ToggleFromWindow, TriesTheFullScreenModesThenTheWindow) {
    const ModeCase& c = GetParam();
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400));
    refuse(run, 0, c.refused);
    run.key(100, VK_RETURN, true);  // Alt+Enter
    std::vector<Shown> shown;
    recordFrames(run, shown);

    EXPECT_EQ(run.run(), 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(shown.front().fullScreen);
    const Shown& last = shown.back();
    // A frame this late shows that the program went on presenting after the toggle; otherwise the
    // last entry could be one from before it.
    EXPECT_GT(last.timeMs, 150u);
    EXPECT_EQ(last.fullScreen, c.fullScreen);
    EXPECT_EQ(last.width, c.width);
    EXPECT_EQ(last.height, c.height);
    EXPECT_EQ(last.displayDepth, c.depth);
    EXPECT_TRUE(run.messageBoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, ToggleFromWindow, ::testing::ValuesIn(toggleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToggleFromWindow, NothingUsableClosesSilentlyInFullScreen) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 2000));
    // At 50 ms the window is already up, so start-up is not affected and only the toggle at 100 ms
    // finds every mode refused.
    refuse(run, 50, windowed | desktop | full32 | full16);
    run.key(100, VK_RETURN, true);
    std::vector<Shown> shown;
    recordFrames(run, shown);

    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.host.boxes().empty());  // the flag ends at full screen: no box
    EXPECT_EQ(playerState.fullScreen, 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.back().timeMs, 150u);  // nothing more was shown
    EXPECT_LT(run.host.now(), 2000u);      // the posted close ended the run
}

// One run covers both outcomes: the toggle at 100 ms cannot get the window and returns to full
// screen, and the one at 300 ms succeeds because the refusal was lifted at 200 ms.
TEST(ToggleFromFullScreen, TriesTheWindowFirstThenTheFullScreenModes) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 500));
    refuse(run, 0, windowed);  // start in the desktop mode
    run.key(100, VK_RETURN, true);  // the window is still refused: back to full screen
    run.fault(200, HeadlessFault::allowWindowed());
    run.key(300, VK_RETURN, true);  // now the window
    std::vector<Shown> shown;
    recordFrames(run, shown);

    EXPECT_EQ(run.run(), 0);
    ASSERT_FALSE(shown.empty());
    for (const Shown& s : shown) {
        // Later frames are left to the checks on the last one, since the switch to the window
        // begins at 300 ms.
        if (s.timeMs < 300) {
            EXPECT_TRUE(s.fullScreen) << s.timeMs;
            EXPECT_EQ(s.width, 1024) << s.timeMs;
        }
    }
    EXPECT_FALSE(shown.back().fullScreen);
    EXPECT_EQ(shown.back().width, 720);
    EXPECT_EQ(shown.back().height, 540);
}

TEST(ToggleFromFullScreen, NothingUsableShowsExitCodeThree) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 2000));
    refuse(run, 0, windowed);
    // The desktop mode must stay usable until start-up has taken it, so it is refused only at 50
    // ms, together with the two fixed modes. The toggle at 100 ms then has nothing left.
    refuse(run, 50, desktop | full32 | full16);
    run.key(100, VK_RETURN, true);

    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(playerState.fullScreen, 0);  // the last kind tried was the full screen, from the window side
    const std::vector<std::string> texts = run.messageBoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front(), testing_support::errorBoxText(3));
    EXPECT_LT(run.host.now(), 2000u);
}

// Probes at 50, 200 and 350 ms fall before, between and after the toggles at 100 and 250 ms,
// giving the window's state in the window, in full screen and back again.
TEST(ToggleBack, RestoresTheSavedRectangleMenuAndSystemMenu) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400));
    run.key(100, VK_RETURN, true);
    run.key(250, VK_RETURN, true);

    RECT before{}, inFullScreen{};
    LONG styleBefore = 0, styleFullScreen = 0, styleAfter = 0;
    // Starts as the opposite of what is expected, so the check fails if the probe does not run.
    bool menuBefore = false, menuFullScreen = true;
    run.at(50, [&] {
        GetWindowRect(playerState.mainWindow, &before);
        styleBefore = GetWindowLongA(playerState.mainWindow, GWL_STYLE);
        menuBefore = GetMenu(playerState.mainWindow) != nullptr;
    });
    run.at(200, [&] {
        GetWindowRect(playerState.mainWindow, &inFullScreen);
        styleFullScreen = GetWindowLongA(playerState.mainWindow, GWL_STYLE);
        menuFullScreen = GetMenu(playerState.mainWindow) != nullptr;
    });
    RECT after{};
    RECT clientAfter{};
    bool menuAfter = false;
    run.at(350, [&] {
        GetWindowRect(playerState.mainWindow, &after);
        GetClientRect(playerState.mainWindow, &clientAfter);
        styleAfter = GetWindowLongA(playerState.mainWindow, GWL_STYLE);
        menuAfter = GetMenu(playerState.mainWindow) != nullptr;
    });
    EXPECT_EQ(run.run(), 0);

    EXPECT_TRUE(menuBefore);
    EXPECT_NE(styleBefore & WS_SYSMENU, 0);
    EXPECT_FALSE(menuFullScreen);
    EXPECT_EQ(styleFullScreen & WS_SYSMENU, 0);
    EXPECT_TRUE(menuAfter);
    EXPECT_NE(styleAfter & WS_SYSMENU, 0);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    // An equal outer rectangle is not enough: if the menu came back without room for it, the
    // client area would no longer match the 720 x 540 picture.
    EXPECT_EQ(clientAfter.right - clientAfter.left, 720);
    EXPECT_EQ(clientAfter.bottom - clientAfter.top, 540);
}

// The cursor goes 60 pixels left of and 20 above the corner of the mode in use, here to 964, 748.
TEST(FullScreen, ParksTheCursorNearTheBottomRightCorner) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 300));
    run.key(100, VK_RETURN, true);
    POINT cursor{-1, -1};
    run.at(200, [&] { cursor = run.host.cursor(); });
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(cursor.x, 1024 - 60);
    EXPECT_EQ(cursor.y, 768 - 20);
}

// With the desktop mode refused the toggle lands in 800 x 600, so the expected point is 740, 580.
// A position worked out from the desktop size would be 964, 748.
TEST(FullScreen, TheFixedModeParksTheCursorByItsOwnSize) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 300));
    refuse(run, 0, desktop);
    run.key(100, VK_RETURN, true);
    POINT cursor{-1, -1};
    run.at(200, [&] { cursor = run.host.cursor(); });
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(cursor.x, 800 - 60);
    EXPECT_EQ(cursor.y, 600 - 20);
}

// The foreign change at 100 ms keeps 1024 x 768 and alters only the pixel format, so the move to
// the corner and the new depth come from the rebuild and not from a smaller screen.
TEST(ForeignModeChange, InTheWindowRebuildsItAtTheScreenCornerWithItsSize) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400));
    RECT before{};
    run.at(50, [&] { GetWindowRect(playerState.mainWindow, &before); });
    run.fault(100, HeadlessFault::changeModeElsewhere(DisplayMode{1024, 768, PixelLayout::Rgb565, 60}));
    RECT after{};
    int depthAfter = 0;
    run.at(300, [&] {
        GetWindowRect(playerState.mainWindow, &after);
        depthAfter = playerState.displayDepth;
    });
    std::vector<Shown> shown;
    recordFrames(run, shown);

    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.host.boxes().empty());
    EXPECT_EQ(after.left, 0);
    EXPECT_EQ(after.top, 0);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(depthAfter, 16);  // the rebuilt work surface follows the new desktop format
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(shown.back().fullScreen);
    // Shows that frames are still presented well after the change at 100 ms.
    EXPECT_GT(shown.back().timeMs, 250u);
}

// In full screen another program sets 800 x 600 x 16; with the window refused, S falls back to
// the desktop mode, and letting go of the old display brings the user's 1024 x 768 back: the
// frames must be laid out for the mode the display then has, not for the size read before.
TEST(ForeignModeChange, ADesktopModeSetUpLaysFramesOutForTheModeItGot) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 2000));
    run.key(300, VK_RETURN, true);
    run.fault(700, HeadlessFault::changeModeElsewhere(mode800x16));
    run.fault(1200, HeadlessFault::refuseWindowed());
    run.key(1500, 'S');
    std::vector<Shown> shown;
    recordFrames(run, shown);

    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.host.boxes().empty());
    bool sawLateFrame = false;
    for (const Shown& s : shown) {
        // Frames from before the toggle at 300 ms are windowed and are not part of this check.
        if (!s.fullScreen) continue;
        EXPECT_EQ(s.displayWidth, s.width) << "at " << s.timeMs << " ms";
        EXPECT_EQ(s.displayHeight, s.height) << "at " << s.timeMs << " ms";
        // Needs a full-screen frame after S at 1500 ms; otherwise the loop could pass on earlier
        // frames alone, without reaching the fallback.
        if (s.timeMs > 1550) sawLateFrame = true;
    }
    EXPECT_TRUE(sawLateFrame);
}

// The toggle at 100 ms enters full screen, the foreign change comes at 200 ms, and the toggle at
// 400 ms goes back to the window. Unlike a plain toggle back, this one keeps the window's size but
// not its old position.
TEST(ForeignModeChange, InFullScreenRebuildsItAndTheWindowComesBackAtTheCorner) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 600));
    RECT before{};
    run.at(50, [&] { GetWindowRect(playerState.mainWindow, &before); });
    run.key(100, VK_RETURN, true);
    run.fault(200, HeadlessFault::changeModeElsewhere(DisplayMode{640, 480, PixelLayout::Xrgb8888, 60}));
    bool fullScreenAfterChange = false;
    run.at(350, [&] { fullScreenAfterChange = playerState.fullScreen == 1 && playerState.display != nullptr; });
    run.key(400, VK_RETURN, true);
    RECT after{};
    run.at(500, [&] { GetWindowRect(playerState.mainWindow, &after); });
    std::vector<Shown> shown;
    recordFrames(run, shown);

    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.host.boxes().empty());
    EXPECT_TRUE(fullScreenAfterChange);
    bool sawFullScreenAfterChange = false;
    // Only frames between 220 and 400 ms count: earlier ones may date from before the change, and
    // later ones may belong to the return to the window.
    for (const Shown& s : shown)
        if (s.timeMs > 220 && s.timeMs < 400 && s.fullScreen) sawFullScreenAfterChange = true;
    EXPECT_TRUE(sawFullScreenAfterChange);
    EXPECT_EQ(after.left, 0);
    EXPECT_EQ(after.top, 0);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

// Nothing is refused here, yet the toggle must pass over the 1024 x 768 desktop mode and land in
// 800 x 600 x 32.
TEST(PaletteDesktop, NeverUsesTheDesktopModeAndDrawsTwoColourDigits) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Palette8, 400));
    int depthInWindow = 0, converterBits = 0;
    // Preset to true, so the later check for false also proves that the probe ran.
    bool converterStandard = true;
    std::uint32_t seedEarly = 0, seedLater = 0;
    run.at(30, [&] {
        depthInWindow = playerState.displayDepth;
        converterBits = playerState.converter.bitsPerPixel;
        converterStandard = playerState.converter.isStandard();
        seedEarly = mosaicSeed;
    });
    run.at(80, [&] { seedLater = mosaicSeed; });
    run.key(100, VK_RETURN, true);
    std::vector<Shown> shown;
    recordFrames(run, shown);

    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(depthInWindow, 8);
    EXPECT_EQ(converterBits, 16);
    EXPECT_FALSE(converterStandard);
    // Style 0 at depth 8 draws the mosaic: its seed drops by 16 on every frame.
    EXPECT_NE(seedEarly, seedLater);
    // The number of frames between the probes is not fixed, so only divisibility is checked: three
    // frames give 48, and 48 % 16 is 0. It also holds when the seed wraps, as unsigned subtraction
    // works modulo 2^32: from 8 down to 0xFFFFFFF8 is still a difference of 16.
    EXPECT_EQ((seedEarly - seedLater) % 16, 0u);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().fullScreen);
    EXPECT_EQ(shown.back().width, 800);
    EXPECT_EQ(shown.back().height, 600);
    EXPECT_EQ(shown.back().displayDepth, 32);
}

}  // namespace
