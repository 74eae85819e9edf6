// Display switches as a person sees them: every frame presented across a switch between window
// and full screen (keys, a start straight into full screen, an 8-bit desktop, a mode another
// program sets, lost surfaces) shows the old picture, black or the new picture, never memory
// nobody painted; the menu taken off the window in full screen is destroyed, not left behind;
// displays smaller than the picture show the part that fits and keep running; and on small
// desktops the window starts where as much of it as fits is on screen.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "shared/player_state.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::CapturedFrame;
using portable::DisplayMode;
using portable::HeadlessFault;
using portable::PixelLayout;
using testing_support::ProgramRun;

struct SeenFrame {
    DWORD timeMs;
    bool fullScreen;
    int width, height;
    RECT area;
    std::size_t unpainted;
    bool black;
};

bool allBlack(const CapturedFrame& f) {
    for (int y = 0; y < f.height; y += 3)
        for (int x = 0; x < f.width; x += 3)
            if (f.pixel(x, y) != 0) return false;
    return true;
}

void recordEveryFrame(ProgramRun& run, std::vector<SeenFrame>& seen) {
    run.onFrame = [&seen](const CapturedFrame& f) {
        seen.push_back({f.timeMs, f.fullScreen, f.width, f.height, f.area, testing_support::unpaintedPixels(f),
                        allBlack(f)});
    };
}

// ---- no unpainted frame on any switch

struct SwitchCase {
    const char* name;
    PixelLayout desktop;
    DWORD endMs;
    std::function<void(ProgramRun&)> script;
    int fullScreenKinds;  // how many times the frames change between window and full screen
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

const SwitchCase switchCases[] = {
    {"AltEnterThereAndBack", PixelLayout::Xrgb8888, 400,
     [](ProgramRun& r) {
         r.key(100, VK_RETURN, true);
         r.key(250, VK_RETURN, true);
     },
     2},
    // The storm that found the fault: T, S and Alt+Enter in both directions, some in quick turns.
    {"CentreStretchAndAltEnter", PixelLayout::Xrgb8888, 600,
     [](ProgramRun& r) {
         r.key(100, 'T');
         r.key(200, 'S');
         r.key(300, VK_RETURN, true);
         r.key(400, VK_RETURN, true);
         r.key(420, 'T');
         r.key(440, VK_RETURN, true);
     },
     6},
    {"StartStraightIntoFullScreen", PixelLayout::Xrgb8888, 300,
     [](ProgramRun& r) { r.fault(0, HeadlessFault::refuseWindowed()); }, 0},
    {"PaletteDesktopsFirstFullScreenFrame", PixelLayout::Palette8, 300,
     [](ProgramRun& r) { r.key(100, VK_RETURN, true); }, 1},
    {"ForeignModeInTheWindowAndInFullScreen", PixelLayout::Xrgb8888, 600,
     [](ProgramRun& r) {
         r.fault(100, HeadlessFault::changeModeElsewhere(DisplayMode{1024, 768, PixelLayout::Rgb565, 60}));
         r.key(250, VK_RETURN, true);
         r.fault(400, HeadlessFault::changeModeElsewhere(DisplayMode{800, 600, PixelLayout::Xrgb8888, 60}));
     },
     1},
    // Restored surfaces hold junk again; moving the window presents the back surface at once.
    {"LostSurfacesThenTheWindowMoves", PixelLayout::Xrgb8888, 300,
     [](ProgramRun& r) {
         r.fault(100, HeadlessFault::loseSurfaces());
         portable::HostEvent move;
         move.kind = portable::HostEvent::Kind::WindowMoved;
         move.x = 60;
         move.y = 50;
         r.host.schedule(100, move);
     },
     0},
};

class DisplaySwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(DisplaySwitches, ShowTheOldPictureBlackOrTheNewPictureInEveryFrame) {
    const SwitchCase& c = GetParam();
    ProgramRun run(testing_support::desktopConfig(1024, 768, c.desktop, c.endMs));
    c.script(run);
    std::vector<SeenFrame> seen;
    recordEveryFrame(run, seen);

    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.host.boxes().empty());
    ASSERT_FALSE(seen.empty());
    int changes = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const SeenFrame& s = seen[i];
        const std::size_t pixels = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
        EXPECT_LE(s.unpainted * 200, pixels) << "frame " << i << " at " << s.timeMs << " ms (" << s.width << "x"
                                             << s.height << ") shows " << s.unpainted << " unpainted pixels";
        if (i > 0 && s.fullScreen != seen[i - 1].fullScreen) ++changes;
    }
    EXPECT_EQ(changes, c.fullScreenKinds);
    // The run ends on the picture, not on black.
    EXPECT_FALSE(seen.back().black);
}

INSTANTIATE_TEST_SUITE_P(Changes, DisplaySwitches, ::testing::ValuesIn(switchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the menu taken off in full screen

TEST(DisplaySwitches, TheMenuTakenOffInFullScreenIsDestroyedOnEveryRoundTrip) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 800));
    std::vector<HMENU> menus;  // the window's menu each time it is windowed, and its File popup
    int leftBehind = 0;
    int checks = 0;
    const auto lookAtMenus = [&] {
        ++checks;
        HMENU now = GetMenu(playerState.mainWindow);
        for (HMENU earlier : menus)
            if (earlier != now && IsMenu(earlier)) ++leftBehind;
        if (now && (menus.empty() || menus.back() != now)) {
            menus.push_back(now);
            menus.push_back(GetSubMenu(now, 0));
        }
    };
    run.at(50, lookAtMenus);
    for (DWORD t : {100u, 300u, 500u}) {
        run.key(t, VK_RETURN, true);
        run.at(t + 50, lookAtMenus);  // full screen: no menu, and the old one is gone
        run.key(t + 100, VK_RETURN, true);
        run.at(t + 150, lookAtMenus);  // windowed again: a new menu
    }
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(checks, 7);
    EXPECT_EQ(menus.size(), 8u);  // four menus, each with its popup
    EXPECT_EQ(leftBehind, 0);
}

// ---- displays smaller than the picture or its captions

struct SmallDisplayCase {
    const char* name;
    int width, height;
    int key;  // S: stretched, T: centred
};
void PrintTo(const SmallDisplayCase& c, std::ostream* os) { *os << c.name; }

const SmallDisplayCase smallDisplayCases[] = {
    {"CentredOn640x480", 640, 480, 'T'},  {"CentredOn60x60", 60, 60, 'T'},
    {"StretchedOn8000x16", 8000, 16, 'S'}, {"StretchedOn3x5000", 3, 5000, 'S'},
    {"StretchedOn1x1", 1, 1, 'S'},
};

class SmallDisplays : public ::testing::TestWithParam<SmallDisplayCase> {};

TEST_P(SmallDisplays, ShowWhatFitsAndKeepRunning) {
    const SmallDisplayCase& c = GetParam();
    ProgramRun run(testing_support::desktopConfig(c.width, c.height, PixelLayout::Xrgb8888, 1500));
    run.key(100, c.key);
    std::vector<SeenFrame> seen;
    recordEveryFrame(run, seen);

    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.host.boxes().empty());
    EXPECT_GE(run.host.now(), 1500u) << "the program ended before the run did";
    int fullScreenFrames = 0;
    for (const SeenFrame& s : seen) {
        if (!s.fullScreen) continue;
        ++fullScreenFrames;
        EXPECT_EQ(s.width, c.width) << s.timeMs;
        EXPECT_EQ(s.height, c.height) << s.timeMs;
    }
    EXPECT_GT(fullScreenFrames, 100);
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.back().timeMs, 1400u);
}

INSTANTIATE_TEST_SUITE_P(Modes, SmallDisplays, ::testing::ValuesIn(smallDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Centred in full screen, another program sets a small mode the display lists: the display is
// set up again in it and frames go on at its size.
TEST(SmallDisplays, AForeignSmallModeWhileCentredIsTakenUpAndShown) {
    portable::HeadlessConfig config = testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 2000);
    config.fullScreenModes = {{1024, 768, PixelLayout::Xrgb8888, 60}, {640, 480, PixelLayout::Rgb888, 60}};
    ProgramRun run(config);
    run.key(100, 'T');
    run.fault(1000, HeadlessFault::changeModeElsewhere(DisplayMode{640, 480, PixelLayout::Rgb888, 60}));
    std::vector<SeenFrame> seen;
    recordEveryFrame(run, seen);

    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.host.boxes().empty());
    int smallFrames = 0;
    for (const SeenFrame& s : seen) {
        if (s.timeMs <= 1050) continue;
        EXPECT_TRUE(s.fullScreen) << s.timeMs;
        EXPECT_EQ(s.width, 640) << s.timeMs;
        EXPECT_EQ(s.height, 480) << s.timeMs;
        ++smallFrames;
    }
    EXPECT_GT(smallFrames, 50);
    EXPECT_EQ(playerState.displayDepth, 24);
}

// ---- where the window starts

struct PlacementCase {
    const char* name;
    int desktopWidth, desktopHeight;
    LONG left, top;   // of the window
    RECT shownArea;   // what a windowed frame shows, in screen coordinates
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

// The window is 728 x 588 (frame 4, caption 20, menu 20) around its 720 x 540 client area.
const PlacementCase placementCases[] = {
    {"CascadeWhereItFits", 1024, 768, 32, 32, RECT{36, 76, 756, 616}},
    {"PulledBackToFitJustSo", 740, 600, 12, 12, RECT{16, 56, 736, 596}},
    {"CornerOfASmallerDesktop", 640, 480, 0, 0, RECT{4, 44, 640, 480}},
    {"VisiblePartOnATinyDesktop", 60, 60, 0, 0, RECT{4, 44, 60, 60}},
};

class WindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacement, StartsWithAsMuchOfTheWindowOnScreenAsFits) {
    const PlacementCase& c = GetParam();
    ProgramRun run(testing_support::desktopConfig(c.desktopWidth, c.desktopHeight, PixelLayout::Xrgb8888, 200));
    RECT outer{};
    run.at(50, [&] { GetWindowRect(playerState.mainWindow, &outer); });
    std::vector<SeenFrame> seen;
    recordEveryFrame(run, seen);

    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(outer.left, c.left);
    EXPECT_EQ(outer.top, c.top);
    ASSERT_FALSE(seen.empty()) << "a window partly on screen presents the part that is";
    for (const SeenFrame& s : seen) {
        EXPECT_FALSE(s.fullScreen);
        EXPECT_EQ(s.area.left, c.shownArea.left);
        EXPECT_EQ(s.area.top, c.shownArea.top);
        EXPECT_EQ(s.area.right, c.shownArea.right);
        EXPECT_EQ(s.area.bottom, c.shownArea.bottom);
        EXPECT_FALSE(s.black) << s.timeMs;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowPlacement, ::testing::ValuesIn(placementCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
