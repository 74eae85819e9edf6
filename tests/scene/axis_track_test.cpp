/*
 * Checks the arithmetic that places blocks along one axis. A phase plus the track position is
 * truncated, wrapped into a span that starts size - 1 before the range, and clipped to give the
 * source interval; a step then shifts that interval to its destination. Phases and steps come from
 * two separate generators, so the tests compare generator states as well as values to prove when a
 * draw happened.
 */
#include "scene/axis_track.h"

#include <gtest/gtest.h>

#include <set>

#include "image/lcg32.h"

namespace {

TEST(WrapIndex, BringsValuesIntoThePeriod) {
    struct Case {
        int value, period, expected;
    };
    // The result stays in 0..period - 1 for negative input too, where the C++ remainder would be
    // negative. The smallest int is the extreme case: 2147483648 leaves 2 when divided by 7, so
    // its negative wraps to 5.
    const Case cases[] = {{-3, 10, 7},  {-10, 10, 0}, {25, 10, 5},
                          {0, 10, 0},   {9, 10, 9},   {10, 10, 0},
                          {-20, 10, 0}, {-21, 10, 9}, {-2147483647 - 1, 7, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(wrapIndex(c.value, c.period), c.expected) << c.value << " " << c.period;
}

TEST(AxisTrack, SpanAndBlockStart) {
    AxisTrack t;
    t.setRange(0, 719);
    t.size = 2;
    t.updateSpan();
    EXPECT_EQ(t.first, -1);
    EXPECT_EQ(t.span, 721);
    // The block start is first + (23128 mod 721) = -1 + 56 = 55, since 32 * 721 = 23072. Starting
    // the span at -1 lets a two-pixel block enter the range with just its second pixel showing.
    t.phases[0] = 23128.802734375f;
    EXPECT_EQ(t.blockStart(0), 55);
    t.position = -23129.5;  // phase + position = -0.697...: truncates to 0, not -1
    EXPECT_EQ(t.blockStart(0), -1);
    t.position = -23129.9;  // -1.097... truncates to -1, wrapping to 720
    EXPECT_EQ(t.blockStart(0), 719);
    int a, b;
    t.sourceInterval(0, a, b);  // block 719..720 clipped to the region
    EXPECT_EQ(a, 719);
    EXPECT_EQ(b, 719);
    t.position = -23129.5;
    t.sourceInterval(0, a, b);  // block -1..0
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST(AxisTrack, AdvanceAndClamp) {
    AxisTrack t;
    t.speed = -4.0;
    // The second argument is subtracted from the movement: -4.0 * 0.5 - 0.25 = -2.25.
    t.advance(0.5, 0.25);
    EXPECT_DOUBLE_EQ(t.position, -2.25);
    t.setRange(-5, 900);
    t.clampRange(0, 719);
    EXPECT_EQ(t.lo, 0);
    EXPECT_EQ(t.hi, 719);
}

TEST(AxisTrack, DrawnPhaseIsNext32Over65536AsFloat) {
    AxisTrack t;
    t.reseed(8, 10);
    t.drawPhase(0);
    std::uint32_t s = 8;
    EXPECT_EQ(t.phases[0], static_cast<float>(Lcg32::next32(s) / 65536.0));
    EXPECT_EQ(t.phases[0], 23128.802734375f);
    EXPECT_EQ(t.phaseRng, s);
}

TEST(AxisTrack, StepRangeZeroNeverDraws) {
    AxisTrack t;
    t.reseed(1, 77);
    EXPECT_EQ(t.stepFor(true, 0), 0);
    EXPECT_EQ(t.stepRng, 77u);
    // Equal limits leave nothing to choose, so the step is returned without touching the
    // generator, even for a non-zero value.
    t.stepMin = t.stepMax = -4;
    EXPECT_EQ(t.stepFor(true, 0), -4);
    EXPECT_EQ(t.stepRng, 77u);
}

TEST(AxisTrack, StepRangeGivesEveryValueAndIsKeptWithoutRedraw) {
    AxisTrack t;
    t.reseed(0, 10);
    t.stepMin = -10;
    t.stepMax = 10;
    std::set<int> seen;
    for (int k = 0; k < 2000; ++k) {
        const int v = t.stepFor(true, 0);
        ASSERT_GE(v, -10);
        ASSERT_LE(v, 10);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 21u);
    const std::uint32_t state = t.stepRng;
    const int kept = t.steps[0];
    EXPECT_EQ(t.stepFor(false, 0), kept);
    EXPECT_EQ(t.stepRng, state);

    // A fresh track repeats the first draw by hand: 16 random bits modulo the 21 values in
    // -10..10, moved down by 10.
    AxisTrack first;
    first.reseed(0, 10);
    first.stepMin = -10;
    first.stepMax = 10;
    std::uint32_t s = 10;
    EXPECT_EQ(first.stepFor(true, 0), static_cast<int>(Lcg32::next16(s) % 21) - 10);
}

TEST(AxisTrack, StepsKeepOnlyTheLow16Bits) {
    AxisTrack t;
    t.stepMin = 70000;  // 70000 - 65536 = 4464
    t.stepMax = 70000;
    EXPECT_EQ(t.stepFor(true, 0), 4464);
}

// One row of the table: a source interval a..b and a step go in, and the trimmed source a2..b2 and
// destination da..db are expected. When ok is false the last four numbers are not compared.
struct ShiftCase {
    const char* name;
    int step, a, b;
    bool ok;
    int a2, b2, da, db;
};

class ShiftAndClip : public testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftAndClip, KeepsSourceAndDestinationTheSameLength) {
    const ShiftCase& c = GetParam();
    AxisTrack t;
    t.setRange(10, 20);
    int a = c.a, b = c.b, da = 0, db = 0;
    ASSERT_EQ(t.shiftAndClip(c.step, a, b, da, db), c.ok);
    if (!c.ok) return;
    EXPECT_EQ(a, c.a2);
    EXPECT_EQ(b, c.b2);
    EXPECT_EQ(da, c.da);
    EXPECT_EQ(db, c.db);
    EXPECT_EQ(b - a, db - da);
}

// The range is 10..20, and whatever the destination loses at an end is also cut from the source.
// PartlyBeyondHigh moves 14..19 to 18..23, drops three pixels and leaves 14..16; PartlyBelowLow
// moves 11..15 to 8..12 and drops two at the start, leaving 13..15.
INSTANTIATE_TEST_SUITE_P(Cases, ShiftAndClip,
                         testing::Values(ShiftCase{"Zero", 0, 12, 15, true, 12, 15, 12, 15},
                                         ShiftCase{"InsideRight", 3, 12, 15, true, 12, 15, 15, 18},
                                         ShiftCase{"PartlyBeyondHigh", 4, 14, 19, true, 14, 16, 18, 20},
                                         ShiftCase{"StartAtHigh", 6, 14, 19, true, 14, 14, 20, 20},
                                         ShiftCase{"WhollyBeyondHigh", 7, 14, 19, false, 0, 0, 0, 0},
                                         ShiftCase{"InsideLeft", -2, 12, 15, true, 12, 15, 10, 13},
                                         ShiftCase{"PartlyBelowLow", -3, 11, 15, true, 13, 15, 10, 12},
                                         ShiftCase{"EndAtLow", -5, 11, 15, true, 15, 15, 10, 10},
                                         ShiftCase{"WhollyBelowLow", -6, 11, 15, false, 0, 0, 0, 0}),
                         [](const testing::TestParamInfo<ShiftCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
