// The program started otherwise than as the player: as a screen saver (/s), in a preview pane
// (/p), as the screen saver's settings (/c), and full screen on a display that a host makes of
// someone else's window (the desktop background, an X screen saver's window). What each shows,
// what input does to it and how it ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image32.h"
#include "platform/win32.h"
#include "scene/scene_driver.h"
#include "shared/player_state.h"
#include "shell/run_mode.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::CapturedFrame;
using portable::DisplayMode;
using portable::HeadlessFault;
using portable::HostEvent;
using portable::PixelLayout;
using testing_support::orangePixel;
using testing_support::ProgramRun;

// The tests build their RunMode directly through this helper, so apart from the command-line test
// none of them depends on how a switch is parsed. Only the preview tests pass a target window.
RunMode modeOf(RunKind kind, bool stretch = true, HWND target = nullptr) {
    RunMode mode;
    mode.kind = kind;
    mode.stretch = stretch;
    mode.targetWindow = target;
    return mode;
}

// Turns a plain number into a handle value. No window needs to exist behind it, which the parser
// cases and the preview of a missing window rely on.
HWND handleOf(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

// ---- the screen saver's command line

TEST(ScreenSaverCommandLine, NamesTheKindAndTheWindow) {
    // The number may follow a colon or spaces and ends at the first character that is not a digit,
    // so "/p   77 more" gives 77. A number too large for a handle gives 0 and not a cut-off value.
    // Whatever is not recognised falls back to Settings.
    const struct {
        const char* line;
        RunKind kind;
        std::uintptr_t window;
    } cases[] = {
        {"/s", RunKind::ScreenSaver, 0},
        {"/S", RunKind::ScreenSaver, 0},
        {"-s", RunKind::ScreenSaver, 0},
        {"  /s  ", RunKind::ScreenSaver, 0},
        {"/p 1234", RunKind::Preview, 1234},
        {"/P:1234", RunKind::Preview, 1234},
        {"/p   77 more", RunKind::Preview, 77},
        {"/p", RunKind::Preview, 0},                            // no number: no window to draw in
        {"/p pane", RunKind::Preview, 0},
        {"/p 99999999999999999999999", RunKind::Preview, 0},  // larger than any handle
        {"/c", RunKind::Settings, 0},
        {"/c:5678", RunKind::Settings, 5678},
        {"", RunKind::Settings, 0},
        {"   ", RunKind::Settings, 0},
        {"/a 12", RunKind::Settings, 0},   // not a switch of this program
        {"/start", RunKind::Settings, 0},  // a word, not a switch
    };
    for (const auto& c : cases) {
        const RunMode mode = screenSaverRunMode(c.line);
        EXPECT_EQ(mode.kind, c.kind) << '"' << c.line << '"';
        EXPECT_EQ(mode.targetWindow, handleOf(c.window)) << '"' << c.line << '"';
        // Stretching is on for every line in the table, the settings and the unrecognised ones
        // included.
        EXPECT_TRUE(mode.stretch) << '"' << c.line << '"';
    }
    // A null line is treated like an empty one.
    EXPECT_EQ(screenSaverRunMode(nullptr).kind, RunKind::Settings);
}

// ---- what the frames show

struct Corners {
    int orangeBottomLeft = 0, orangeBottomRight = 0, orangeElsewhere = 0;
};

// Orange caption pixels in the bottom corners (a third of the width, 40 rows) and elsewhere.
Corners captionCorners(const CapturedFrame& f) {
    // Worked for 1024x768: the low band is rows 728 to 767, the left corner is x below 341 and the
    // right corner starts at x 683. Orange in the middle of the low band, x 341 to 682, counts as
    // elsewhere, just like orange higher up.
    Corners c;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // The comparison is exact, so a caption pixel blended with the picture or scaled to
            // another shade would not be counted.
            if (f.pixel(x, y) != orangePixel) continue;
            const bool low = y >= f.height - 40;
            if (low && x < f.width / 3) ++c.orangeBottomLeft;
            else if (low && x >= f.width - f.width / 3) ++c.orangeBottomRight;
            else ++c.orangeElsewhere;
        }
    return c;
}

// Black pixels of one column, over its upper half (clear of the captions).
int blackInColumn(const CapturedFrame& f, int x) {
    // The highest possible result is f.height / 2, for example 384 on a 768-row frame. Callers
    // compare with that value for a fully black column and with a tenth of the height for a
    // picture that reaches the edge.
    int black = 0;
    for (int y = 0; y < f.height / 2; ++y)
        if (f.pixel(x, y) == 0) ++black;
    return black;
}

// Pixels of the frame's upper half that differ from the canvas placed at (ox, oy).
int mismatchesWithCanvas(const CapturedFrame& f, int ox, int oy) {
    // The canvas is read as it stands at the moment of the call, so this belongs inside onFrame,
    // while the canvas still holds the picture just shown.
    const Image32& canvas = *SceneDriver::canvas;
    int mismatches = 0;
    for (int y = 0; y < f.height / 2; ++y)
        for (int x = 0; x < f.width; ++x) {
            // A negative offset means that the canvas starts outside the display: with ox = -60,
            // display column 0 shows canvas column 60.
            const int cx = x - ox, cy = y - oy;
            // Points beyond the canvas belong to the border and are skipped, so a wrong border
            // colour does not show up here; blackInColumn covers that.
            if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) continue;
            // The mask drops the canvas pixel's top byte, leaving the 24 colour bits to compare.
            if (f.pixel(x, y) != (canvas.row(cy)[cx] & 0xFFFFFF)) ++mismatches;
        }
    return mismatches;
}

// ---- a screen saver (/s)

TEST(ScreenSaver, EveryFrameIsFullScreenAtTheDesktopModeStretchedWithItsCaptions) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400));
    int frames = 0, elsewhere = 0, blackLeftEdge = 0;
    Corners last;
    run.onFrame = [&](const CapturedFrame& f) {
        ++frames;
        // A frame of the wrong kind is only counted. Returning here keeps the corner and edge
        // figures from being taken from a frame with another size.
        if (!f.fullScreen || f.width != 1024 || f.height != 768) {
            ++elsewhere;
            return;
        }
        // Overwritten on each good frame, so the checks after the run judge the last one.
        last = captionCorners(f);
        blackLeftEdge = blackInColumn(f, 0);
    };
    EXPECT_EQ(run.run([] { return modeOf(RunKind::ScreenSaver); }), 0);
    EXPECT_GT(frames, 5);
    EXPECT_EQ(elsewhere, 0);  // not one frame in a window first
    EXPECT_GT(last.orangeBottomLeft, 20);
    EXPECT_GT(last.orangeBottomRight, 20);
    // A picture 720 wide centred on 1024 columns would start at column 152 and leave all 384
    // counted rows of column 0 black. The limit of 76 still leaves room for dark spots in the
    // picture itself.
    EXPECT_LT(blackLeftEdge, 768 / 10);  // the picture stretched to the edge
    EXPECT_FALSE(run.host.windowState().hasMenu);
    EXPECT_TRUE(run.host.boxes().empty());
}

TEST(ScreenSaver, TheFirstKeyClickOrRealMouseMovementEndsItWithStatusZero) {
    const struct {
        const char* what;
        std::function<void(ProgramRun&)> act;  // at 200 ms
    } cases[] = {
        {"a letter key", [](ProgramRun& r) { r.key(200, 'M'); }},
        {"Esc", [](ProgramRun& r) { r.key(200, VK_ESCAPE); }},
        {"Alt+Enter", [](ProgramRun& r) { r.key(200, VK_RETURN, true); }},
        {"a left click", [](ProgramRun& r) { r.click(200, 0); }},
        {"a right click", [](ProgramRun& r) { r.click(200, 1); }},
        {"the mouse moved across the screen", [](ProgramRun& r) {
             // The position is absolute. (500, 400) is hundreds of pixels from where full screen
             // parks the cursor, so it cannot pass for jitter.
             HostEvent move;
             move.kind = HostEvent::Kind::MouseMove;
             move.x = 500;
             move.y = 400;
             r.host.schedule(200, move);
         }},
    };
    for (const auto& c : cases) {
        ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 3000));
        c.act(run);
        DWORD lastFrame = 0;
        int windowed = 0;
        run.onFrame = [&](const CapturedFrame& f) {
            lastFrame = f.timeMs;
            if (!f.fullScreen) ++windowed;
        };
        EXPECT_EQ(run.run([] { return modeOf(RunKind::ScreenSaver); }), 0) << c.what;
        // Together with the next check this brackets the end: frames were still coming shortly
        // before the input at 200 ms, and the program stopped within 200 ms after it, far from the
        // host's end at 3000 ms.
        EXPECT_GE(lastFrame, 150u) << c.what;
        EXPECT_LT(run.host.now(), 400u) << c.what << ": still running long after the input";
        EXPECT_EQ(windowed, 0) << c.what;
        // The input ended the picture and did nothing else.
        EXPECT_EQ(playerState.displayStyle, 0) << c.what;
        EXPECT_EQ(playerState.overlayOn, 0) << c.what;
        // In the player Alt+Enter switches the display; if it did so here before the program
        // ended, this would be 0.
        EXPECT_EQ(playerState.fullScreen, 1) << c.what;
        EXPECT_TRUE(run.host.boxes().empty()) << c.what;
    }
}

TEST(ScreenSaver, AMouseThatJittersByAPixelOrTwoDoesNotEndIt) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 3000));
    // Full screen parks the cursor 60 pixels left of the right edge and 20 above the bottom.
    const POINT parked{1024 - 60, 768 - 20};
    // Each offset is added to the parked position, not to the previous move, so the cursor stays
    // within 3 pixels of it on both axes. A limit on the summed path would behave differently from
    // one on the distance.
    const POINT jitter[] = {{1, 1}, {-2, 0}, {2, -2}, {0, 3}};
    DWORD at = 200;
    for (const POINT& d : jitter) {
        HostEvent move;
        move.kind = HostEvent::Kind::MouseMove;
        move.x = parked.x + d.x;
        move.y = parked.y + d.y;
        run.host.schedule(at, move);
        // The moves fall at 200, 300, 400 and 500 ms, which leaves 300 ms of undisturbed frames
        // before the real movement at 800 ms.
        at += 100;
    }
    HostEvent away;
    away.kind = HostEvent::Kind::MouseMove;
    away.x = parked.x - 30;
    away.y = parked.y;
    run.host.schedule(800, away);
    DWORD lastFrame = 0;
    run.onFrame = [&](const CapturedFrame& f) { lastFrame = f.timeMs; };
    EXPECT_EQ(run.run([] { return modeOf(RunKind::ScreenSaver); }), 0);
    EXPECT_GE(lastFrame, 750u);  // the jitter left it running
    EXPECT_LT(run.host.now(), 1000u);  // the real movement ended it
}

// ---- full screen on a display a host makes of someone else's window

// The host's "desktop" is the window and it offers no other mode; each test also has it refuse
// a windowed display from the start.
portable::HeadlessConfig windowDisplay(int width, int height, DWORD endAtMs) {
    portable::HeadlessConfig config = testing_support::desktopConfig(width, height, PixelLayout::Xrgb8888, endAtMs);
    config.fullScreenModes.clear();
    return config;
}

// The flag is captured by value because the returned function is called after ambient has
// returned.
std::function<RunMode()> ambient(bool stretch) {
    return [stretch] { return modeOf(RunKind::Ambient, stretch); };
}

TEST(AmbientDisplay, EveryFrameIsFullScreenAtTheWindowsSizeStretchedWithCaptionsInTheCorners) {
    // The sizes cover a display wider in shape than the 4:3 picture, one of the same shape, and
    // one smaller than the picture.
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{480, 300}}) {
        ProgramRun run(windowDisplay(w, h, 300));
        // Refused from 0 ms, so the program cannot open in a window first and switch afterwards;
        // it has to start in full screen.
        run.fault(0, HeadlessFault::refuseWindowed());
        int frames = 0, elsewhere = 0;
        bool checked = false;
        run.onFrame = [&](const CapturedFrame& f) {
            ++frames;
            if (!f.fullScreen || f.width != w || f.height != h) {
                ++elsewhere;
                return;
            }
            // One frame from 100 ms on is examined in detail, while size and mode are checked on
            // every frame above.
            if (checked || f.timeMs < 100) return;
            checked = true;
            const Corners c = captionCorners(f);
            EXPECT_GT(c.orangeBottomLeft, 20) << w << "x" << h;
            EXPECT_GT(c.orangeBottomRight, 20) << w << "x" << h;
            // No orange may lie outside the two corners, so a caption that was placed for another
            // display size and landed further in would be caught.
            EXPECT_EQ(c.orangeElsewhere, 0) << w << "x" << h;
            EXPECT_LT(blackInColumn(f, 0), f.height / 10) << w << "x" << h;
            EXPECT_LT(blackInColumn(f, f.width - 1), f.height / 10) << w << "x" << h;
        };
        EXPECT_EQ(run.run(ambient(true)), 0);
        EXPECT_GT(frames, 5) << w << "x" << h;
        EXPECT_EQ(elsewhere, 0) << w << "x" << h;
        // Without this the test would pass even if no frame had reached the detailed checks.
        EXPECT_TRUE(checked) << w << "x" << h;
        EXPECT_TRUE(run.host.boxes().empty());
    }
}

TEST(AmbientDisplay, CentredThePictureSitsOnBlackOrShowsItsMiddlePart) {
    // The offsets are half the difference between the display and the 720x540 canvas: (1280 - 720)
    // / 2 = 280 and (720 - 540) / 2 = 90, or (600 - 720) / 2 = -60 and (400 - 540) / 2 = -70 when
    // the display is smaller.
    const struct {
        int width, height;
        int pictureX, pictureY;  // where the canvas's top-left corner lands on the display
        bool blackBorder;
    } cases[] = {
        {1280, 720, 280, 90, true},
        {720, 540, 0, 0, false},
        {600, 400, -60, -70, false},  // smaller than the picture: its middle part
        {1000, 400, 140, -70, true},  // wider but lower: black left and right
    };
    for (const auto& c : cases) {
        ProgramRun run(windowDisplay(c.width, c.height, 300));
        run.fault(0, HeadlessFault::refuseWindowed());
        bool checked = false;
        run.onFrame = [&](const CapturedFrame& f) {
            if (checked || f.timeMs < 100) return;
            checked = true;
            // A failing ASSERT leaves only this lambda, so the run itself goes on to its end.
            ASSERT_EQ(f.width, c.width);
            ASSERT_EQ(f.height, c.height);
            EXPECT_EQ(mismatchesWithCanvas(f, c.pictureX, c.pictureY), 0) << c.width << "x" << c.height;
            // Compares two truths: the left column is black over the whole upper half exactly when
            // a side border is expected. The 1000x400 case has one although the picture is cut at
            // the top.
            EXPECT_EQ(blackInColumn(f, 0) == f.height / 2, c.blackBorder) << c.width << "x" << c.height;
            const Corners corners = captionCorners(f);
            EXPECT_GT(corners.orangeBottomLeft, 20) << c.width << "x" << c.height;
            EXPECT_GT(corners.orangeBottomRight, 20) << c.width << "x" << c.height;
        };
        EXPECT_EQ(run.run(ambient(false)), 0);
        EXPECT_TRUE(checked) << c.width << "x" << c.height;
        EXPECT_EQ(playerState.stretchToDisplay, 0);
    }
}

TEST(AmbientDisplay, ATinyWindowAnimatesToTheEnd) {
    // Smaller than the captions: they show the parts that fall on it, the frames go on.
    for (const bool stretch : {true, false}) {
        ProgramRun run(windowDisplay(64, 40, 400));
        run.fault(0, HeadlessFault::refuseWindowed());
        DWORD lastFrame = 0;
        int frames = 0;
        run.onFrame = [&](const CapturedFrame& f) {
            lastFrame = f.timeMs;
            // Only frames with the right mode and size count, so the minimum below also checks the
            // size.
            if (f.fullScreen && f.width == 64 && f.height == 40) ++frames;
        };
        EXPECT_EQ(run.run(ambient(stretch)), 0);
        EXPECT_GE(lastFrame, 350u) << (stretch ? "stretched" : "centred");
        // At about 10 ms a frame, 400 ms hold some 40 frames; asking for more than 20 leaves a
        // margin for start-up.
        EXPECT_GT(frames, 20) << (stretch ? "stretched" : "centred");
        EXPECT_TRUE(run.host.boxes().empty());
    }
}

TEST(AmbientDisplay, KeysClicksAndCommandsDoNothing) {
    ProgramRun run(windowDisplay(1024, 768, 1500));
    run.fault(0, HeadlessFault::refuseWindowed());
    DWORD at = 100;
    // The letters are written as int because VK_ESCAPE is an int, and a braced list in a range-for
    // needs one common type.
    for (const int key : {int{'M'}, int{'P'}, int{'S'}, int{'T'}, int{'A'}, VK_ESCAPE}) {
        run.key(at, key);
        at += 100;
    }
    // The six keys used 100 to 600 ms, so this falls at 700 ms and the last click at 1000 ms,
    // leaving 500 ms to see that the program runs on.
    run.key(at, VK_RETURN, true);  // Alt+Enter
    run.key(at + 100, 'X', true);  // Alt+X
    run.click(at + 200, 0);
    run.click(at + 300, 1);
    DWORD lastFrame = 0;
    int elsewhere = 0;
    run.onFrame = [&](const CapturedFrame& f) {
        lastFrame = f.timeMs;
        // Checked on each frame, since S and T both switch the display and a second switch could
        // hide the first in the final state.
        if (!f.fullScreen || f.width != 1024) ++elsewhere;
    };
    EXPECT_EQ(run.run(ambient(true)), 0);
    EXPECT_GE(lastFrame, 1400u);  // it ran on to the host's end
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(playerState.displayStyle, 0);
    EXPECT_EQ(playerState.infoLineOn, 0);
    EXPECT_EQ(playerState.overlayOn, 0);
    EXPECT_EQ(playerState.stretchToDisplay, 1);
    EXPECT_TRUE(run.host.boxes().empty());
}

TEST(AmbientDisplay, FollowsTheWindowWhenItIsResized) {
    ProgramRun run(windowDisplay(1024, 768, 900));
    run.fault(0, HeadlessFault::refuseWindowed());
    run.fault(300, HeadlessFault::changeDesktop(DisplayMode{800, 500, PixelLayout::Xrgb8888, 60}));
    run.fault(600, HeadlessFault::changeDesktop(DisplayMode{1366, 768, PixelLayout::Xrgb8888, 60}));
    struct Seen {
        int frames = 0, wrongSize = 0;
    } first, second, third;
    run.onFrame = [&](const CapturedFrame& f) {
        // Frames are sorted by time into the three stretches. Those within about 20 ms of a
        // change, such as 290 to 320 ms, are not judged, because the display is being rebuilt
        // then.
        const auto count = [&](Seen& s, int w, int h) {
            ++s.frames;
            if (!f.fullScreen || f.width != w || f.height != h) ++s.wrongSize;
        };
        if (f.timeMs < 290) count(first, 1024, 768);
        else if (f.timeMs > 320 && f.timeMs < 590) count(second, 800, 500);
        else if (f.timeMs > 620) count(third, 1366, 768);
    };
    EXPECT_EQ(run.run(ambient(true)), 0);
    for (const Seen* s : {&first, &second, &third}) {
        // Needed beside the size check: a program that stopped drawing after a resize would have
        // no wrong frames either.
        EXPECT_GT(s->frames, 5);
        EXPECT_EQ(s->wrongSize, 0);
    }
    EXPECT_TRUE(run.host.boxes().empty());
}

TEST(AmbientDisplay, WithNoDisplayToShowOnItEndsWithTheExitCodeAsItsStatusAndNoBox) {
    ProgramRun run(windowDisplay(1024, 768, 500));
    run.fault(0, HeadlessFault::refuseWindowed());
    run.fault(0, HeadlessFault::refuseMode(DisplayMode{1024, 768, PixelLayout::Xrgb8888, 60}));
    int frames = 0;
    run.onFrame = [&](const CapturedFrame&) { ++frames; };
    // Here the exit code becomes the status that run() returns, unlike in the player, which
    // returns 0 after showing its box. A failure at the start gives 1; a display lost later gives
    // 2, as the next test shows.
    EXPECT_EQ(run.run(ambient(true)), 1);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(run.host.boxes().empty());
}

TEST(AmbientDisplay, ADisplayLostForGoodWhileRunningEndsWithStatusTwo) {
    ProgramRun run(windowDisplay(1024, 768, 3000));
    run.fault(0, HeadlessFault::refuseWindowed());
    // The window's display changes and then refuses every mode: nothing can be shown any more.
    run.fault(300, HeadlessFault::refuseMode(DisplayMode{800, 500, PixelLayout::Xrgb8888, 60}));
    // The refusal is scheduled ahead of this change at the same 300 ms, so that the new mode is
    // already refused when the program tries to rebuild its display.
    run.fault(300, HeadlessFault::changeDesktop(DisplayMode{800, 500, PixelLayout::Xrgb8888, 60}));
    DWORD lastFrame = 0;
    run.onFrame = [&](const CapturedFrame& f) { lastFrame = f.timeMs; };
    EXPECT_EQ(run.run(ambient(true)), 2);
    EXPECT_GT(lastFrame, 250u);
    EXPECT_LT(run.host.now(), 1000u);
    EXPECT_TRUE(run.host.boxes().empty());
}

// ---- a preview pane (/p)

LRESULT CALLBACK paneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Default handling posts no quit message when the window is destroyed, so the program has to
    // notice for itself that the pane has gone.
    return DefWindowProcA(window, message, wParam, lParam);
}

// Another program's window: a borderless pane whose client area is width x height at (left, top).
HWND makePane(int left, int top, int width, int height) {
    WNDCLASSEXA paneClass{};
    paneClass.cbSize = sizeof paneClass;
    paneClass.lpfnWndProc = paneProc;
    paneClass.lpszClassName = "SettingsPane";
    // The result is not looked at, since a test program may make several panes with the same class
    // name. A pane that could not be created shows up in the check below.
    RegisterClassExA(&paneClass);
    // WS_POPUP without a border style makes the client area equal to the window rectangle, so the
    // tests can compare the drawn area directly with the numbers given here.
    HWND pane = CreateWindowExA(0, "SettingsPane", "Screen saver settings", WS_POPUP | WS_VISIBLE, left, top, width,
                                height, nullptr, nullptr, nullptr, nullptr);
    // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a function
    // returning a handle.
    EXPECT_NE(pane, nullptr);
    return pane;
}

TEST(PreviewPane, DrawsIntoThePaneAtItsSizeUntilThePaneGoes) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 3000));
    HWND pane = nullptr;
    // Captured by reference: the handle is still null when this is scheduled and is filled in when
    // the run calls the function that makes the pane.
    run.at(500, [&] { DestroyWindow(pane); });
    int frames = 0, elsewhere = 0;
    DWORD lastFrame = 0;
    Corners corners;
    run.onFrame = [&](const CapturedFrame& f) {
        ++frames;
        lastFrame = f.timeMs;
        // This rectangle hides the outer handle of the same name. Its right and bottom are
        // position plus size: 100 + 400 = 500 and 80 + 300 = 380.
        const RECT pane{100, 80, 500, 380};
        if (f.fullScreen || f.area.left != pane.left || f.area.top != pane.top || f.area.right != pane.right ||
            f.area.bottom != pane.bottom)
            ++elsewhere;
        else
            corners = captionCorners(f);
    };
    EXPECT_EQ(run.run([&] {
        pane = makePane(100, 80, 400, 300);
        return modeOf(RunKind::Preview, true, pane);
    }),
              0);
    EXPECT_GT(frames, 5);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GT(corners.orangeBottomLeft, 20);
    EXPECT_GT(corners.orangeBottomRight, 20);
    EXPECT_GE(lastFrame, 450u);
    // The pane is destroyed at 500 ms and the host would go on to 3000 ms, so ending before 600 ms
    // must come from the pane's disappearance.
    EXPECT_LT(run.host.now(), 600u);  // it ended with the pane
    EXPECT_TRUE(run.host.boxes().empty());
}

TEST(PreviewPane, FollowsThePaneWhenItIsResized) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 700));
    HWND pane = nullptr;
    // SWP_NOMOVE makes the zero position ignored and SWP_NOZORDER the null second argument, so
    // only the size changes.
    run.at(300, [&] { SetWindowPos(pane, nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); });
    int before = 0, after = 0, wrongAfter = 0;
    run.onFrame = [&](const CapturedFrame& f) {
        if (f.timeMs < 290) {
            if (f.width == 400 && f.height == 300) ++before;
        } else if (f.timeMs > 320) {
            ++after;
            if (f.width != 320 || f.height != 200 || f.fullScreen) ++wrongAfter;
        }
    };
    EXPECT_EQ(run.run([&] {
        pane = makePane(100, 80, 400, 300);
        return modeOf(RunKind::Preview, true, pane);
    }),
              0);
    EXPECT_GT(before, 5);
    EXPECT_GT(after, 5);
    EXPECT_EQ(wrongAfter, 0);
}

TEST(PreviewPane, OfAWindowThatDoesNotExistEndsWithStatusOneShowingNothing) {
    // Zero is what "/p" without a number yields; the other value is a handle for which this test
    // makes no window.
    for (const std::uintptr_t window : {std::uintptr_t{0}, std::uintptr_t{123456}}) {
        ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 500));
        int frames = 0;
        run.onFrame = [&](const CapturedFrame&) { ++frames; };
        EXPECT_EQ(run.run([&] { return modeOf(RunKind::Preview, true, handleOf(window)); }), 1) << window;
        EXPECT_EQ(frames, 0) << window;
        EXPECT_TRUE(run.host.boxes().empty()) << window;
    }
}

// ---- both kinds in someone else's window

TEST(InAnotherProgramsWindow, ThePictureKeepsTheActivePaceThoughItsWindowIsNotTheActiveOne) {
    for (const RunKind kind : {RunKind::Ambient, RunKind::Preview}) {
        ProgramRun run(windowDisplay(1024, 768, 600));
        // The preview is presented into its window; the other display refuses windows.
        if (kind == RunKind::Ambient) run.fault(0, HeadlessFault::refuseWindowed());
        // Deactivation comes 100 ms before the counting starts, so frames shown at the earlier
        // pace do not add to the result.
        run.event(100, HostEvent::Kind::Deactivate);
        HWND pane = nullptr;
        int frames = 0;
        run.onFrame = [&](const CapturedFrame& f) {
            if (f.timeMs >= 200 && f.timeMs < 500) ++frames;
        };
        EXPECT_EQ(run.run([&] {
            if (kind == RunKind::Preview) pane = makePane(100, 80, 400, 300);
            return modeOf(kind, true, pane);
        }),
                  0);
        // 10 ms a frame when active, 100 ms when not: 300 ms hold about 30 or about 3 frames.
        EXPECT_GT(frames, 20) << (kind == RunKind::Preview ? "preview" : "ambient");
    }
}

// ---- the settings (/c)

TEST(ScreenSaverSettings, ShowTheAboutBoxAndNothingElse) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 500));
    int frames = 0;
    run.onFrame = [&](const CapturedFrame&) { ++frames; };
    EXPECT_EQ(run.run([] { return modeOf(RunKind::Settings); }), 0);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(playerState.mainWindow, nullptr);
    // An ASSERT, because front() on an empty list below would be undefined.
    ASSERT_EQ(run.host.boxes().size(), 1u);
    const portable::RecordedBox& box = run.host.boxes().front();
    EXPECT_EQ(box.kind, portable::RecordedBox::Kind::Dialog);
    bool versionLine = false;
    // The box may hold several texts in any order, so the version line is searched for and must
    // match as a whole.
    for (const std::string& t : box.texts)
        if (t == "Tavrelles Player version 0.98 beta") versionLine = true;
    EXPECT_TRUE(versionLine);
}

}  // namespace
