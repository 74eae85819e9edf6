// The info line: its format, its 500 ms refresh and what it shows on the frame.
#include "shell/info_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image32.h"
#include "scene/scene_driver.h"
#include "shared/frame_clock.h"
#include "shared/player_state.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::CapturedFrame;
using portable::PixelLayout;
using testing_support::ProgramRun;

// "720x540 32 bpp!  N  M ms  ": the windowed info text, N and M whole numbers of milliseconds.
bool isWindowedInfoText(const std::string& text) {
    std::size_t at = 0;
    auto literal = [&](const char* part) {
        const std::string want(part);
        if (text.compare(at, want.size(), want) != 0) return false;
        at += want.size();
        return true;
    };
    auto number = [&] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at > from;
    };
    return literal("720x540 32 bpp!  ") && number() && literal("  ") && number() && literal(" ms  ") &&
           at == text.size();
}

TEST(InfoLineFormat, ShowsSizeDepthPathAndTimes) {
    portable::HeadlessHost host;
    portable::installHost(&host);
    char text[textBufferSize];
    formatInfoLine(text, 720, 540, 32, true, 16, 9);
    EXPECT_STREQ(text, "720x540 32 bpp!  16  9 ms  ");
    formatInfoLine(text, 800, 600, 16, false, 103, 0);
    EXPECT_STREQ(text, "800x600 16 bpp?  103  0 ms  ");
    portable::installHost(nullptr);
}

// updateInfoLine driven by the headless clock, without a display (its drawing then fails, which
// leaves the counting and the text alone).
class InfoLineTiming : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetProgramState();
        portable::installHost(&host);
        playerState.displayWidth = 720;
        playerState.displayHeight = 540;
        playerState.displayDepth = 32;
        playerState.converter.setStandard(32);
        SceneDriver::renderMs = 9;
    }
    void TearDown() override {
        portable::installHost(nullptr);
        testing_support::resetProgramState();
    }
    portable::HeadlessHost host;
};

TEST_F(InfoLineTiming, AveragesTheFramesOfEachHalfSecond) {
    playerState.infoLineOn = 1;
    updateInfoLine(true);
    for (int i = 0; i < 29; ++i) {
        host.advanceClock(17);
        updateInfoLine(false);
        ASSERT_STREQ(infoLine.text, "") << "frame " << i;
    }
    host.advanceClock(510 - 29 * 17);
    updateInfoLine(false);  // frame 30 at 510 ms: 510 / 30 = 17
    EXPECT_STREQ(infoLine.text, "720x540 32 bpp!  17  9 ms  ");
    EXPECT_EQ(infoLine.frameCount, 0);
}

TEST_F(InfoLineTiming, CountsNothingWhileOffAndSwitchingOnStartsAFreshInterval) {
    updateInfoLine(false);  // the first call only reads the clock
    host.advanceClock(2000);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(updateInfoLine(false), 0);
    EXPECT_EQ(infoLine.frameCount, 0);
    playerState.infoLineOn = 1;
    updateInfoLine(true);
    host.advanceClock(499);
    updateInfoLine(false);
    EXPECT_STREQ(infoLine.text, "");  // 499 ms: not yet
    host.advanceClock(1);
    updateInfoLine(false);
    EXPECT_STREQ(infoLine.text, "720x540 32 bpp!  250  9 ms  ");
}

TEST(InfoLineOnScreen, AppearsAtTheTopLeftAndIsBlankedWhenSwitchedOff) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 1500));
    run.key(100, 'P');
    run.key(1000, 'P');
    struct Seen {
        DWORD timeMs;
        std::string text;
        int differingPixels;  // in the text's corner, frame against canvas
    };
    std::vector<Seen> seen;
    run.onFrame = [&](const CapturedFrame& f) {
        const Image32& canvas = *SceneDriver::canvas;
        int differing = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = 4; x < 4 + 8 * 26; ++x)
                if (f.pixel(x, y) != (canvas.row(y)[x] & 0xFFFFFF)) ++differing;
        seen.push_back({f.timeMs, infoLine.text, differing});
    };
    EXPECT_EQ(run.run(), 0);

    DWORD firstText = 0, lastChange = 0;
    std::string last;
    for (const Seen& s : seen) {
        if (s.timeMs < 100) {
            EXPECT_EQ(s.differingPixels, 0) << s.timeMs;
        } else if (s.timeMs > 110 && s.timeMs < 1000 && !s.text.empty()) {
            EXPECT_TRUE(isWindowedInfoText(s.text)) << s.text;
            EXPECT_GT(s.differingPixels, 100) << s.timeMs;  // white text on black over the picture
        } else if (s.timeMs > 1010) {
            EXPECT_EQ(s.differingPixels, 0) << s.timeMs;
        }
        if (s.text != last) {
            if (firstText == 0) firstText = s.timeMs;
            else EXPECT_GE(s.timeMs - lastChange, 500u);
            lastChange = s.timeMs;
            last = s.text;
        }
    }
    EXPECT_GE(firstText, 600u);  // the first text comes 500 ms after switching on
}

// A clock the test sets by hand, in milliseconds, through the performance counter.
class HandClock : public portable::Host {
public:
    LONGLONG counterFrequency() override { return 1000; }
    LONGLONG counterTicks() override { return ms; }
    LONGLONG ms = 0;
};

// A clock behind the interval start - gone back, or wrapped by a pause of 2^31 ms or more (a
// minimised window, an open box) - begins a fresh interval: the text comes 500 ms later instead
// of standing still until the difference turns positive again.
TEST(InfoLineClock, AClockBehindTheIntervalStartBeginsAFreshInterval) {
    struct Case {
        const char* name;
        LONGLONG jumpMs;  // from the interval start to the next frame
    };
    const Case cases[] = {
        {"back by 1 s", -1000},
        {"a pause of 2^31 ms and 5 s", (1LL << 31) + 5000},
        {"a pause of 2^32 ms less 1 s", (1LL << 32) - 1000},
    };
    for (const Case& c : cases) {
        testing_support::resetProgramState();
        HandClock clock;
        portable::installHost(&clock);
        FrameClock::calibrate();  // read the hand clock's counter
        playerState.displayDepth = 32;
        playerState.converter.setStandard(32);
        playerState.infoLineOn = 1;
        clock.ms = 10000;
        updateInfoLine(true);  // the interval starts at 10,000 ms
        clock.ms = 10000 + c.jumpMs;
        updateInfoLine(false);  // behind the start: a fresh interval from here
        EXPECT_EQ(infoLine.frameCount, 0) << c.name;
        clock.ms += 499;
        updateInfoLine(false);
        EXPECT_STREQ(infoLine.text, "") << c.name;
        clock.ms += 1;
        updateInfoLine(false);  // two frames in the 500 ms since the fresh start
        EXPECT_STREQ(infoLine.text, "720x540 32 bpp!  250  0 ms  ") << c.name;
        portable::installHost(nullptr);
    }
    testing_support::resetProgramState();
}

}  // namespace
