// The fatal paths: the error box text for each exit code, and that none is shown in full screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32.h"
#include "shared/player_state.h"
#include "shell/error_box.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::DisplayMode;
using portable::HeadlessFault;
using portable::PixelLayout;
using testing_support::ProgramRun;

// Every mode the program could fall back to, refused from `atMs` on.
void refuseEverything(ProgramRun& run, DWORD atMs) {
    // One fault refuses windowed display as a whole, but refuseMode takes a single mode, so a mode
    // missing from the list below could still be picked as a fallback.
    run.fault(atMs, HeadlessFault::refuseWindowed());
    for (const DisplayMode& m : {DisplayMode{1024, 768, PixelLayout::Xrgb8888, 60},
                                 DisplayMode{800, 600, PixelLayout::Xrgb8888, 60},
                                 DisplayMode{800, 600, PixelLayout::Rgb565, 60}})
        run.fault(atMs, HeadlessFault::refuseMode(m));
}

TEST(ErrorBox, TheTextNamesTheExitCodeAndEndsWithANewline) {
    EXPECT_EQ(testing_support::errorBoxText(2),
              "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code 2\n");
    portable::HeadlessHost host;
    portable::installHost(&host);
    // The format goes straight to showMessage here, without failAndClose. The expected text for 7
    // comes from errorBoxText, whose wording is pinned literally for code 2 above.
    showMessage(nullptr, errorBoxCaption, MB_ICONERROR, errorBoxFormat, 7);
    portable::installHost(nullptr);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes().front().caption, "Tavrelles Player");
    ASSERT_EQ(host.boxes().front().texts.size(), 1u);
    EXPECT_EQ(host.boxes().front().texts.front(), testing_support::errorBoxText(7));
}

TEST(ErrorBox, ACodeOfZeroOrBelowShowsNothingButStillClosesTheDisplay) {
    for (int code : {0, -1}) {
        // playerState outlives each host, so without a reset the second code would start from
        // whatever the first one left behind.
        testing_support::resetProgramState();
        portable::HeadlessHost host;
        portable::installHost(&host);
        failAndClose(nullptr, code);
        portable::installHost(nullptr);
        EXPECT_TRUE(host.boxes().empty()) << code;
        EXPECT_EQ(playerState.display, nullptr);
    }
    testing_support::resetProgramState();
}

TEST(FatalPaths, AModeThatNeverComesBackEndsWithExitCodeTwoInTheWindow) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 3000));
    refuseEverything(run, 100);
    // Another program sets the desktop mode again: the display is rebuilt, and nothing is allowed.
    run.fault(150, HeadlessFault::changeModeElsewhere(DisplayMode{1024, 768, PixelLayout::Xrgb8888, 60}));
    // The status is 0 although the box names exit code 2: as a player, the program reports the
    // code in the box and not in its status.
    EXPECT_EQ(run.run(), 0);
    // The host would stop the run at 3000 ms, so an earlier time means the program ended by
    // itself.
    EXPECT_LT(run.host.now(), 3000u);
    const std::vector<std::string> texts = run.messageBoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front(), testing_support::errorBoxText(2));
}

TEST(FatalPaths, InFullScreenTheProgramEndsWithoutABox) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 3000));
    // Alt+Enter comes 50 ms before the refusals, so the switch to full screen still succeeds.
    run.key(50, VK_RETURN, true);
    refuseEverything(run, 100);
    run.fault(150, HeadlessFault::changeModeElsewhere(DisplayMode{1024, 768, PixelLayout::Xrgb8888, 60}));
    std::vector<DWORD> times;
    run.onFrame = [&](const portable::CapturedFrame& f) { times.push_back(f.timeMs); };
    EXPECT_EQ(run.run(), 0);
    ASSERT_FALSE(times.empty());
    // The mode changes at 150 ms, and no frame may appear 10 ms or more after that.
    EXPECT_LT(times.back(), 160u);
    EXPECT_LT(run.host.now(), 3000u);
    // Still 1 at the end: the program did not drop back to the window, where the test above gets
    // its box.
    EXPECT_EQ(playerState.fullScreen, 1);
    EXPECT_TRUE(run.host.boxes().empty());
}

}  // namespace
