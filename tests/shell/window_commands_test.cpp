// Keys, clicks, menu commands and window events of the main window, with the whole program
// running under the headless host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/portable/opener/shell_execute.h"
#include "platform/portable/user/user_host.h"
#include "platform/win32.h"
#include "resources/resource_ids.h"
#include "shared/player_state.h"
#include "shell/main_window.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::CapturedFrame;
using portable::HostEvent;
using portable::PixelLayout;
using testing_support::ProgramRun;

// A 1024 x 768 x 32 desktop; the run ends at endAtMs unless the program ends first.
portable::HeadlessConfig windowConfig(DWORD endAtMs) {
    // Times given to key, at and event count on the same millisecond clock as endAtMs, so a test
    // picks an end later than its last probe.
    return testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, endAtMs);
}

// Records the command lines the program launches instead of starting them, while it lives.
struct LaunchRecorder {
    std::vector<std::vector<std::string>> commands;
    // The launcher is global and captures this, so the recorder has to exist before the run that
    // may launch something. Returning 0 stands for the launcher's result; no process is started.
    LaunchRecorder() {
        portable::setProcessLauncher([this](const std::vector<std::string>& argv) {
            commands.push_back(argv);
            return 0;
        });
    }
    // An empty function takes the launcher out again; left in place, it would write through a
    // pointer to a destroyed recorder in a later test.
    ~LaunchRecorder() { portable::setProcessLauncher({}); }
    // A copy would not receive any commands, since the launcher holds the first object's address,
    // and its destructor would remove the launcher too early.
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;
};

// Each probe runs 50 ms after its key press and before the next one: presses at 100, 200 and so
// on, probes at 150, 250 and so on. The fifth press takes style 4 back to 0, which shows the cycle
// has five states.
TEST(Keys, MCyclesTheDisplayStyleThroughFourMosaicsBackToThePicture) {
    ProgramRun run(windowConfig(800));
    std::vector<int> styles;
    for (int i = 0; i < 5; ++i) {
        run.key(100 + 100 * i, 'M');
        run.at(150 + 100 * i, [&] { styles.push_back(playerState.displayStyle); });
    }
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(styles, (std::vector<int>{1, 2, 3, 4, 0}));
}

TEST(Keys, PSwitchesTheInfoLineOnAndOff) {
    ProgramRun run(windowConfig(400));
    std::vector<int> states;
    run.key(100, 'P');
    run.at(150, [&] { states.push_back(playerState.infoLineOn); });
    run.key(200, 'P');
    run.at(250, [&] { states.push_back(playerState.infoLineOn); });
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(states, (std::vector<int>{1, 0}));
}

// T clears the stretch flag and S sets it, and both flip full screen whichever of them was used
// before. From a window, T gives {0, 1}; S then sets the flag but leaves full screen, {1, 0}; S
// again enters it stretched, {1, 1}; T clears the flag and leaves, {0, 0}.
TEST(Keys, SAndTSetTheStretchFlagAndToggleFullScreen) {
    ProgramRun run(windowConfig(600));
    struct Seen {
        int stretch, fullScreen;
        // EXPECT_EQ on the two vectors compares their elements with this operator.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    auto look = [&] { seen.push_back({playerState.stretchToDisplay, playerState.fullScreen}); };
    run.key(100, 'T');
    run.at(150, look);
    run.key(200, 'S');
    run.at(250, look);
    run.key(300, 'S');
    run.at(350, look);
    run.key(400, 'T');
    run.at(450, look);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(seen, (std::vector<Seen>{{0, 1}, {1, 0}, {1, 1}, {0, 0}}));
}

// Five inputs flip the overlay from its initial 0 to 1, 0, 1, 0, 1. The sixth value repeats the
// fifth because the three lone releases after it must not count as presses.
TEST(Keys, AnyOtherKeyAndEveryClickTogglesTheOverlay) {
    ProgramRun run(windowConfig(900));
    std::vector<int> overlay;
    auto look = [&] { overlay.push_back(playerState.overlayOn); };
    run.key(100, 'A');
    run.at(140, look);
    run.key(200, VK_SPACE);
    run.at(240, look);
    run.key(300, VK_F1);
    run.at(340, look);
    run.click(400, 0);
    run.at(480, look);
    run.click(500, 1);
    run.at(580, look);
    // Enter, Alt and Esc released on their own change nothing.
    run.keyUp(600, VK_RETURN);
    run.keyUp(610, VK_MENU);
    run.keyUp(620, VK_ESCAPE);
    run.at(680, look);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(overlay, (std::vector<int>{1, 0, 1, 0, 1, 1}));
    EXPECT_GE(run.host.now(), 900u);  // the lone Esc release did not close the window
}

// Two key-downs without a release leave the overlay at 0, and the single release then flips it
// once. Acting on key-down would make auto-repeat flicker the overlay for as long as the key is
// held.
TEST(Keys, AHeldKeyActsOnlyWhenReleased) {
    ProgramRun run(windowConfig(500));
    std::vector<int> overlay;
    run.keyDown(100, 'Q');
    run.keyDown(150, 'Q');  // auto-repeat
    run.at(200, [&] { overlay.push_back(playerState.overlayOn); });
    run.keyUp(250, 'Q');
    run.at(300, [&] { overlay.push_back(playerState.overlayOn); });
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(overlay, (std::vector<int>{0, 1}));
}

// One way to leave the program. The alt field matters only for the key cases; the menu case
// ignores it.
struct ExitCase {
    const char* name;
    int virtualKey;  // 0: the menu's Exit
    bool alt;
};

class ExitPaths : public ::testing::TestWithParam<ExitCase> {};

// The exit is requested at 200 ms in a run that could last 5000, so ending before 400 shows that
// the request ended it and not the time limit. The last frame must come before 300, so drawing
// stops promptly too.
TEST_P(ExitPaths, EndTheProgramWithStatusZeroAtOnce) {
    const ExitCase& c = GetParam();
    ProgramRun run(windowConfig(5000));
    if (c.virtualKey)
        run.keyDown(200, c.virtualKey, c.alt);  // the accelerator acts on key-down
    else
        run.chooseMenu(200, commandExit);
    std::vector<DWORD> times;
    run.onFrame = [&](const CapturedFrame& f) { times.push_back(f.timeMs); };
    EXPECT_EQ(run.run(), 0);
    EXPECT_LT(run.host.now(), 400u);
    // Stops the test here when nothing was drawn, because back() on an empty vector is undefined.
    ASSERT_FALSE(times.empty());
    EXPECT_LT(times.back(), 300u);
    EXPECT_TRUE(run.host.boxes().empty());
    // playerState is global and outlives the run, so the pointers cleared during shutdown can
    // still be read here.
    EXPECT_EQ(playerState.display, nullptr);  // WM_DESTROY released the display objects
    EXPECT_EQ(playerState.workSurface, nullptr);
    EXPECT_EQ(playerState.siteCaption, nullptr);
    EXPECT_EQ(playerState.titleCaption, nullptr);
}

const ExitCase exitCases[] = {
    {"escape", VK_ESCAPE, false},
    {"altX", 'X', true},
    {"menuExit", 0, false},
};

// The name of each case becomes part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, ExitPaths, ::testing::ValuesIn(exitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Alt+Enter switches to full screen at 100 ms, and the probe at 200 proves the switch took place
// before Escape is pressed at 300. Without that probe the test could pass on a window that never
// left windowed mode.
TEST(Commands, EscapeAndAltEnterWorkInFullScreenToo) {
    ProgramRun run(windowConfig(5000));
    run.key(100, VK_RETURN, true);
    int fullScreen = 0;
    run.at(200, [&] { fullScreen = playerState.fullScreen; });
    run.keyDown(300, VK_ESCAPE);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(fullScreen, 1);
    EXPECT_LT(run.host.now(), 500u);
}

TEST(Commands, TheMenuTogglesFullScreen) {
    ProgramRun run(windowConfig(400));
    run.chooseMenu(100, commandToggleFullScreen);
    int fullScreen = 0;
    run.at(200, [&] { fullScreen = playerState.fullScreen; });
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(fullScreen, 1);
}

// The link is the last argument of the recorded command line; the opener in front of it is left
// unchecked. Exactly one command is expected, so a menu choice handled twice would fail.
TEST(Commands, TheWebPageOpensTheLinkWithTheShell) {
    LaunchRecorder launches;
    ProgramRun run(windowConfig(300));
    run.chooseMenu(100, commandWebPage);
    EXPECT_EQ(run.run(), 0);
    ASSERT_EQ(launches.commands.size(), 1u);
    ASSERT_FALSE(launches.commands.front().empty());
    EXPECT_EQ(launches.commands.front().back(), "http://" + playerState.webLink);
}

// The host answers the dialog by itself with the configured id, here the web button, so the run
// does not wait for a person. The launch has to match what the Web Page menu command produces.
TEST(AboutDialog, ShowsItsTextsAndItsButtonOpensTheLink) {
    LaunchRecorder launches;
    portable::HeadlessConfig config = testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400);
    config.dialogAnswer = aboutWebButtonId;
    ProgramRun run(config);
    run.chooseMenu(100, commandAbout);
    EXPECT_EQ(run.run(), 0);

    ASSERT_EQ(run.host.boxes().size(), 1u);
    const portable::RecordedBox& box = run.host.boxes().front();
    EXPECT_EQ(box.kind, portable::RecordedBox::Kind::Dialog);
    // The version line is searched for among all recorded texts, so its position in the dialog
    // does not matter.
    bool hasVersionLine = false;
    for (const std::string& t : box.texts)
        if (t == "Tavrelles Player version 0.98 beta") hasVersionLine = true;
    EXPECT_TRUE(hasVersionLine);
    ASSERT_EQ(box.buttons.size(), 1u);
    EXPECT_EQ(box.buttons.front(), playerState.siteLabel);
    EXPECT_EQ(box.answer, aboutWebButtonId);
    ASSERT_EQ(launches.commands.size(), 1u);
    EXPECT_EQ(launches.commands.front().back(), "http://" + playerState.webLink);
}

// The dialog opens at 100 ms and the run ends at 400. A last frame later than 300 shows that
// drawing resumed and that closing the box did not end the program.
TEST(AboutDialog, OkClosesItWithoutOpeningAnything) {
    LaunchRecorder launches;
    portable::HeadlessConfig config = testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400);
    config.dialogAnswer = IDOK;
    ProgramRun run(config);
    run.chooseMenu(100, commandAbout);
    std::vector<DWORD> times;
    run.onFrame = [&](const CapturedFrame& f) { times.push_back(f.timeMs); };
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(launches.commands.empty());
    ASSERT_EQ(run.host.boxes().size(), 1u);
    EXPECT_EQ(run.host.boxes().front().answer, IDOK);
    ASSERT_FALSE(times.empty());
    EXPECT_GT(times.back(), 300u);  // the animation goes on after the dialog
}

// Answers the About box has no button for (message-box answers, any other number): the box is
// closed as a person would close it, once, and the animation goes on; nothing piles up.
class AboutDialogAnswers : public ::testing::TestWithParam<int> {};

// The recorded answer stays the configured number even though no button carries it. One box in the
// list means the dialog was not opened again after the close.
TEST_P(AboutDialogAnswers, ThatItHasNoButtonForCloseItOnceAndTheAnimationGoesOn) {
    LaunchRecorder launches;
    portable::HeadlessConfig config = testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400);
    config.dialogAnswer = GetParam();
    ProgramRun run(config);
    run.chooseMenu(100, commandAbout);
    std::vector<DWORD> times;
    run.onFrame = [&](const CapturedFrame& f) { times.push_back(f.timeMs); };
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(launches.commands.empty());
    ASSERT_EQ(run.host.boxes().size(), 1u);
    const portable::RecordedBox& box = run.host.boxes().front();
    EXPECT_EQ(box.kind, portable::RecordedBox::Kind::Dialog);
    EXPECT_EQ(box.answer, GetParam());
    EXPECT_EQ(box.unanswered, 1);  // the answer, then the close, which it takes
    ASSERT_FALSE(times.empty());
    EXPECT_GT(times.back(), 300u);
}

// The numeric id keeps the test names unique and valid: 99 becomes "Answer99" and 0xFFFF becomes
// "Answer65535".
INSTANTIATE_TEST_SUITE_P(Answers, AboutDialogAnswers,
                         ::testing::Values(IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, 99, 0xFFFF),
                         [](const auto& info) { return "Answer" + std::to_string(info.param); });

// Frames close to each event are left out of both counts: up to 215 ms one may still be on its way
// after the minimise at 200, and up to 520 the restore at 500 may still be settling. More than ten
// frames are then needed in the remaining 280 ms, so a single repaint after restoring is not
// enough.
TEST(WindowEvents, AMinimisedWindowShowsNoFramesUntilRestored) {
    ProgramRun run(windowConfig(800));
    run.event(200, HostEvent::Kind::Minimise);
    run.event(500, HostEvent::Kind::Restore);
    std::vector<DWORD> times;
    run.onFrame = [&](const CapturedFrame& f) { times.push_back(f.timeMs); };
    EXPECT_EQ(run.run(), 0);
    int during = 0, after = 0;
    for (DWORD t : times) {
        if (t > 215 && t < 500) ++during;
        if (t > 520) ++after;
    }
    EXPECT_EQ(during, 0);
    EXPECT_GT(after, 10);
}

// The window turns inactive at 200 ms. Frames before 190 must be active ones, those after 400
// inactive ones, and the stretch between is skipped as a transition. With gaps of at least 100 ms
// only about eight frames fit between 400 and 1200, so the lower limit of more than four shows
// that animation continues.
TEST(WindowEvents, AnInactiveWindowKeepsAnimatingAtTheSlowerPace) {
    ProgramRun run(windowConfig(1200));
    run.event(200, HostEvent::Kind::Deactivate);
    std::vector<DWORD> times;
    std::vector<int> active;
    run.onFrame = [&](const CapturedFrame& f) {
        times.push_back(f.timeMs);
        active.push_back(playerState.appActive);
    };
    EXPECT_EQ(run.run(), 0);
    int activeFrames = 0, inactiveFrames = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (times[i] < 190) {
            EXPECT_EQ(active[i], 1);
            ++activeFrames;
        }
        if (times[i] > 400) {
            EXPECT_EQ(active[i], 0);
            ++inactiveFrames;
            // A gap counts only when both of its frames lie after 400 ms; one that reaches back
            // into the transition could include the faster pace.
            if (i > 0 && times[i - 1] > 400) {
                EXPECT_GE(times[i] - times[i - 1], 100u);
            }
        }
    }
    EXPECT_GT(activeFrames, 10);
    EXPECT_GT(inactiveFrames, 4);
}

// The close event at 200 ms must lead through the same release of the display as the other exits,
// long before the 5000 ms limit.
TEST(WindowEvents, TheCloseBoxEndsTheProgram) {
    ProgramRun run(windowConfig(5000));
    run.event(200, HostEvent::Kind::Close);
    EXPECT_EQ(run.run(), 0);
    EXPECT_LT(run.host.now(), 400u);
    EXPECT_EQ(playerState.display, nullptr);
}

// The move carries coordinates, so a filled-in event is scheduled on the host directly instead of
// through run.event.
TEST(WindowEvents, MovingTheWindowPresentsTheCurrentFrameAgainAtOnce) {
    ProgramRun run(windowConfig(400));
    portable::HostEvent move;
    move.kind = HostEvent::Kind::WindowMoved;
    move.x = 50;
    move.y = 60;
    run.host.schedule(200, move);
    std::vector<CapturedFrame> frames;
    run.onFrame = [&](const CapturedFrame& f) {
        // Whole pictures are kept only for a few frames around the move at 200 ms, which is enough
        // to catch the last one at the old place and the first at the new.
        if (f.timeMs >= 190 && f.timeMs <= 215) frames.push_back(f);
    };
    EXPECT_EQ(run.run(), 0);
    // The frame before the move, then the same picture presented again at the new place.
    bool representedAtNewPlace = false;
    // Starts at 1 because each frame is compared with the one before it. A different left edge
    // shows the window moved, and equal pixels show the picture was presented again and not
    // advanced to the next animation step.
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i].area.left != frames[i - 1].area.left && frames[i].rgb == frames[i - 1].rgb)
            representedAtNewPlace = true;
    EXPECT_TRUE(representedAtNewPlace);
}

// aboutChosen starts as true, so the test fails if the probe does not run. In full screen the
// choice must be refused and no About box recorded.
TEST(WindowEvents, TheMenuIsGoneInFullScreen) {
    ProgramRun run(windowConfig(400));
    run.key(100, VK_RETURN, true);
    bool aboutChosen = true;
    run.at(200, [&] { aboutChosen = portable::chooseMenuItem(portable::mainWindow(), commandAbout); });
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(aboutChosen);
    EXPECT_TRUE(run.host.boxes().empty());
}

// Calls the window procedure directly, without a window or a running program; a host is installed
// because the system metrics are queried. Equal minimum and maximum track sizes leave the user no
// room to drag the border.
TEST(WindowProcedure, TheWindowCannotBeResizedWhileWindowed) {
    testing_support::resetProgramState();
    portable::HeadlessHost host;
    portable::installHost(&host);
    MINMAXINFO limits{};
    EXPECT_EQ(mainWindowProc(nullptr, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits)), 0);
    // The outer size is the client area plus its decorations: a frame 4 pixels wide would give 720
    // + 2 * 4 = 728. The height also adds the caption and the menu bar.
    const int width = 720 + 2 * GetSystemMetrics(SM_CXFRAME);
    const int height = 540 + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU);
    EXPECT_EQ(limits.ptMinTrackSize.x, width);
    EXPECT_EQ(limits.ptMaxTrackSize.x, width);
    EXPECT_EQ(limits.ptMinTrackSize.y, height);
    EXPECT_EQ(limits.ptMaxTrackSize.y, height);
    portable::installHost(nullptr);
}

// A result of 1 from the procedure marks the command as swallowed. Only the full-screen flag is
// set up, since these commands are refused without needing a window or a host.
TEST(WindowProcedure, FullScreenSwallowsSizingMovingMaximisingAndMonitorPower) {
    testing_support::resetProgramState();
    playerState.fullScreen = 1;
    for (WPARAM command : {WPARAM{SC_SIZE}, WPARAM{SC_MOVE}, WPARAM{SC_MAXIMIZE}, WPARAM{SC_MONITORPOWER}})
        EXPECT_EQ(mainWindowProc(nullptr, WM_SYSCOMMAND, command, 0), 1) << command;
    // Clears the flag again, so full screen does not leak into tests that call the procedure after
    // this one.
    testing_support::resetProgramState();
}

}  // namespace
