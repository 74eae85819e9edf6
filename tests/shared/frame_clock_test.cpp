/*
 * Checks how FrameClock turns a host's tick counter, or its millisecond timer when the counter is
 * unusable, into times. FrameClock keeps its calibration in static state, so each fixture test
 * sets the scripted frequency first, calibrates or triggers a lazy calibration, and only then
 * reads. The elapsedMs checks need no host.
 */
#include "shared/frame_clock.h"

#include <gtest/gtest.h>

#include "platform/portable/hosts/host.h"

namespace {

// A clock whose counter and millisecond timer the test sets.
class ScriptedClock : public portable::Host {
  public:
    LONGLONG frequency = 10'000'000;
    LONGLONG ticks = 0;
    DWORD ms = 0;
    int counterReads = 0;
    LONGLONG counterFrequency() override { return frequency; }
    LONGLONG counterTicks() override {
        ++counterReads;
        return ticks;
    }
    DWORD milliseconds() override { return ms; }
};

class FrameClockTest : public testing::Test {
  protected:
    void SetUp() override { portable::installHost(&clock); }
    void TearDown() override {
        // The scripted host is withdrawn before calibrating, so this test's frequency does not
        // stay in the static state.
        portable::installHost(nullptr);
        FrameClock::calibrate();
    }
    ScriptedClock clock;
};

TEST_F(FrameClockTest, CounterGivesTruncatedMilliseconds) {
    FrameClock::calibrate();
    ASSERT_TRUE(FrameClock::hasCounter);
    EXPECT_DOUBLE_EQ(FrameClock::microsecondsPerTick, 0.1);
    clock.ticks = 123'456'789;
    clock.ms = 777;
    // 123,456,789 ticks at 0.1 microseconds are 12,345.6789 ms, cut to 12,345; a reading of 777
    // would betray the timer.
    EXPECT_EQ(FrameClock::nowMs(), 12'345);
    EXPECT_NEAR(FrameClock::nowMicroseconds(), 12'345'678.9, 1e-3);
}

TEST_F(FrameClockTest, ZeroOrNegativeFrequencyFallsBackToTheTimer) {
    for (LONGLONG frequency : {0LL, -5LL}) {
        clock.frequency = frequency;
        FrameClock::calibrate();
        EXPECT_FALSE(FrameClock::hasCounter);
        clock.ms = 4321;
        clock.ticks = 999'999;
        EXPECT_EQ(FrameClock::nowMs(), 4321);
        EXPECT_EQ(FrameClock::nowMicroseconds(), 0.0);
    }
    clock.ms = 0xFFFFFFFEu;  // the timer's value reinterpreted as signed
    EXPECT_EQ(FrameClock::nowMs(), -2);
    // Even the microsecond readings, which try to calibrate again, must leave the ticks unread
    // without a valid frequency.
    EXPECT_EQ(clock.counterReads, 0);
}

TEST_F(FrameClockTest, MicrosecondsCalibrateLazily) {
    clock.frequency = 0;
    FrameClock::calibrate();
    ASSERT_FALSE(FrameClock::hasCounter);
    clock.frequency = 1000;  // a counter appears: the next microsecond reading calibrates
    clock.ticks = 5;
    EXPECT_DOUBLE_EQ(FrameClock::nowMicroseconds(), 5000.0);
    EXPECT_TRUE(FrameClock::hasCounter);
}

TEST_F(FrameClockTest, MillisecondsKeepTheLow32Bits) {
    clock.frequency = 1000;  // one tick per millisecond
    FrameClock::calibrate();
    clock.ticks = (1LL << 32) + 7;
    EXPECT_EQ(FrameClock::nowMs(), 7);
    // As signed 32 bits, 2^31 + 1 becomes 2^31 + 1 - 2^32 = -2147483647.
    clock.ticks = (1LL << 31) + 1;
    EXPECT_EQ(FrameClock::nowMs(), -2147483647);
}

TEST(ElapsedMs, DifferencesAcrossAWrapAndClamping) {
    EXPECT_EQ(elapsedMs(5, 2), 3);
    EXPECT_EQ(elapsedMs(2, 5), 0);
    // Six steps from 2147483642 to the wrap and four beyond it make 10.
    EXPECT_EQ(elapsedMs(-2147483647 - 1 + 4, 2147483647 - 5), 10);  // across the wrap
    EXPECT_EQ(elapsedMs(7, 7), 0);
}

}  // namespace
