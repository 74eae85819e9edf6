/*
 * Checks weighted blending of one image into another, channel by channel, from the rounding of a
 * single scaled level up to clipped rectangles. The drawing tests set three weights on a blend,
 * draw a small source over a small destination and compare pixels with values taken from
 * scaleToLevel, the scale tables or a reference routine. The weights choose the path: 1.0 in every
 * channel copies, 0.5 in every channel averages, and the other triples used here go through tables
 * that setWeights builds. Rectangle corners are inclusive, so 0, 0, 15, 15 covers a whole 16 x 16
 * image.
 */
#include "image/channel_blend.h"

#include <gtest/gtest.h>

#include "image/image32.h"
#include "image/image_geometry.h"

namespace {

// Nothing is masked here, so each argument must lie in 0..255: a green of 256 would spill into
// red, and a negative value would set the bits above its channel.
std::uint32_t rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

// A 16 x 16 image whose pixels run through many channel values.
Image32 pattern(int seed) {
    // The masks below keep each channel within one byte, as rgb needs. With seed 1, pixel 40 gets
    // red 281 & 0xFF = 25, green 522 & 0xFF = 10 and blue 216.
    Image32 img(16, 16, 0);
    for (int i = 0; i < 256; ++i)
        img.pixels[i] = rgb((i * 7 + seed) & 0xFF, (i * 13 + 2 * seed) & 0xFF, (255 - i + seed) & 0xFF);
    return img;
}

// The step is 0.1, so a whole number falls to the level below it: 255.0 becomes 254.9 and then
// 254. Negative values step upward, so -2.05 becomes -1.95 and truncates to -1.
TEST(ScaleToLevel, StepsTowardZeroThenTruncates) {
    EXPECT_EQ(scaleToLevel(255.0), 254);
    EXPECT_EQ(scaleToLevel(1.0), 0);
    EXPECT_EQ(scaleToLevel(1.1), 1);  // 1.1 - 0.1 is exactly 1.0 in double
    EXPECT_EQ(scaleToLevel(1.09), 0);
    EXPECT_EQ(scaleToLevel(0.05), 0);
    EXPECT_EQ(scaleToLevel(191.25), 191);
    EXPECT_EQ(scaleToLevel(63.75), 63);
    EXPECT_EQ(scaleToLevel(-1.0), 0);
    EXPECT_EQ(scaleToLevel(-2.5), -2);
    EXPECT_EQ(scaleToLevel(-2.05), -1);
}

// The factors come in pairs, keep then take, for red, green and blue. Green 200 at 0.5 is 100,
// which steps down to 99; blue 200 at -1.0 is -200, which steps up to -199. Entries may therefore
// lie outside 0..255.
TEST(ChannelScaleTables, BuildScalesEveryChannelByItsFactor) {
    ChannelScaleTables t;
    t.build(1.0, 0.0, 0.5, 0.25, 2.0, -1.0);
    EXPECT_EQ(t.keepRed[255], 254);
    EXPECT_EQ(t.takeRed[255], 0);
    EXPECT_EQ(t.keepGreen[200], 99);
    EXPECT_EQ(t.takeGreen[200], 49);
    EXPECT_EQ(t.keepBlue[200], 399);  // not clamped
    EXPECT_EQ(t.takeBlue[200], -199);
    ChannelScaleTables u;
    u.buildUniform(0.75, 0.25);
    EXPECT_EQ(u.keepRed[255], 191);
    EXPECT_EQ(u.takeBlue[255], 63);
}

// Until setWeights is called, both drawing calls must leave the destination as it was, which the
// copy taken beforehand proves.
TEST(ChannelBlend, NewBlendDrawsNothingAndHasNoTables) {
    ChannelBlend blend;
    EXPECT_EQ(blend.tables, nullptr);
    Image32 dst = pattern(1);
    const Image32 before(dst);
    const Image32 src = pattern(50);
    blend.blendRect(dst, src, 0, 0, 15, 15);
    blend.blendAt(dst, 0, 0, src, 0, 0, 15, 15);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(dst.pixels[i], before.pixels[i]);
}

// Neither triple may build tables: a weight of 1.0 must give the source exactly, where the tables
// would lose a level, and 0.5 must match blendHalfRect bit for bit.
TEST(ChannelBlend, WeightOneCopiesAndHalfUsesTheAverage) {
    const Image32 src = pattern(9);
    ChannelBlend blend;
    blend.setWeights(1.0, 1.0, 1.0);
    EXPECT_EQ(blend.tables, nullptr);
    Image32 dst = pattern(100);
    blend.blendRect(dst, src, 2, 3, 10, 12);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Both ends of the rectangle belong to it, so 9 columns and 10 rows change and the
            // rest keep their old pixels.
            const bool inside = x >= 2 && x <= 10 && y >= 3 && y <= 12;
            ASSERT_EQ(dst.row(y)[x], inside ? src.row(y)[x] : pattern(100).row(y)[x]);
        }

    blend.setWeights(0.5, 0.5, 0.5);
    EXPECT_EQ(blend.tables, nullptr);
    Image32 half = pattern(100);
    Image32 expected = pattern(100);
    blend.blendAt(half, 0, 0, src, 0, 0, 15, 15);
    blendHalfRect(expected, 0, 0, src, 0, 0, 15, 15);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(half.pixels[i], expected.pixels[i]);
}

TEST(ChannelBlend, QuarterWeightWhiteOverWhiteGives254) {
    ChannelBlend blend;
    blend.setWeights(0.25, 0.25, 0.25);
    ASSERT_NE(blend.tables, nullptr);
    Image32 dst(2, 2, 0xFFFFFFu), src(2, 2, 0xFFFFFFu);
    blend.blendRect(dst, src, 0, 0, 1, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst.pixels[i], rgb(254, 254, 254));
}

// The weight scales the source and its complement scales the destination. Both products lose their
// fraction, so even white over white stays under 255: blue at 0.9 gives 25 + 229 = 254.
TEST(ChannelBlend, TablePathNeverGives255AndMatchesTheTables) {
    ChannelBlend blend;
    blend.setWeights(0.3, 0.6, 0.9);
    ASSERT_NE(blend.tables, nullptr);
    const ChannelScaleTables& t = blend.tables->scale;
    Image32 dst(256, 4, 0), src(256, 4, 0);
    for (int i = 0; i < 256; ++i) {
        for (int y = 0; y < 4; ++y) {
            // Row 0 has a white destination and row 1 a white source, which brings in the largest
            // table entries; rows 2 and 3 keep the plain ramps.
            dst.row(y)[i] = rgb(i, 255 - i, (i * 3) & 0xFF) | (y == 0 ? 0xFFFFFFu : 0);
            src.row(y)[i] = rgb((i * 5) & 0xFF, i, 255) | (y == 1 ? 0xFFFFFFu : 0);
        }
    }
    const Image32 before(dst);
    blend.blendRect(dst, src, 0, 0, 255, 3);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 256; ++x) {
            const std::uint32_t d = before.row(y)[x], s = src.row(y)[x], out = dst.row(y)[x];
            // Shifting by 16 without a mask is a valid index only because the top byte of these
            // pixels is 0.
            const int r = t.keepRed[d >> 16] + t.takeRed[s >> 16];
            const int g = t.keepGreen[(d >> 8) & 0xFF] + t.takeGreen[(s >> 8) & 0xFF];
            const int b = t.keepBlue[d & 0xFF] + t.takeBlue[s & 0xFF];
            ASSERT_EQ(out, rgb(r, g, b)) << x << "," << y;
            ASSERT_NE(out >> 16, 255u);
            ASSERT_NE((out >> 8) & 0xFF, 255u);
            ASSERT_NE(out & 0xFF, 255u);
            ASSERT_EQ(out >> 24, 0u);
        }
    }
}

// One channel that is neither 1.0 nor 0.5 like the rest sends the whole triple through the tables,
// so red and green at 1.0 are not exact copies. Blue here is 49 + 24 = 73.
TEST(ChannelBlend, MixedTripleUsesTablesForEveryChannel) {
    ChannelBlend blend;
    blend.setWeights(1.0, 1.0, 0.5);
    ASSERT_NE(blend.tables, nullptr);
    Image32 dst(3, 1, 0), src(3, 1, 0);
    dst.pixels[0] = rgb(10, 20, 100);
    src.pixels[0] = rgb(200, 0, 50);
    dst.pixels[1] = rgb(0, 0, 0);
    src.pixels[1] = rgb(0, 1, 0);
    blend.blendRect(dst, src, 0, 0, 1, 0);
    // Red and green become the source minus one (0 stays 0); blue the table value at 0.5.
    EXPECT_EQ(dst.pixels[0], rgb(199, 0, scaleToLevel(100 * 0.5) + scaleToLevel(50 * 0.5)));
    EXPECT_EQ(dst.pixels[1], rgb(0, 0, 0));
}

// A weight of 0 still passes the destination through the tables with a factor of 1.0: 200 becomes
// 199.9 and then 199, while 0 cannot go lower.
TEST(ChannelBlend, ZeroWeightChannelLosesOneLevel) {
    ChannelBlend blend;
    blend.setWeights(0.0, 0.4, 0.4);
    Image32 dst(2, 1, 0), src(2, 1, 0);
    dst.pixels[0] = rgb(200, 0, 0);
    dst.pixels[1] = rgb(0, 0, 0);
    src.pixels[0] = rgb(50, 0, 0);
    blend.blendRect(dst, src, 0, 0, 1, 0);
    EXPECT_EQ(dst.pixels[0] >> 16, 199u);
    EXPECT_EQ(dst.pixels[1] >> 16, 0u);
}

// buildCount rises only when tables are filled, so comparing it with the first count shows whether
// a call did any work.
TEST(ChannelBlend, RebuildsOnlyWhenTheTripleChanges) {
    ChannelBlend blend;
    blend.setWeights(0.25, 0.25, 0.25);
    const int first = blend.buildCount();
    ChannelBlendTables* tables = blend.tables;
    blend.setWeights(0.25, 0.25, 0.25);
    EXPECT_EQ(blend.buildCount(), first);
    blend.setWeights(1.0, 1.0, 1.0);  // cheap triple: tables kept, nothing built
    EXPECT_EQ(blend.tables, tables);
    EXPECT_EQ(blend.buildCount(), first);
    // The triple in between replaced the remembered weights, so the kept tables count as stale and
    // are filled again in the same object.
    blend.setWeights(0.25, 0.25, 0.25);
    EXPECT_EQ(blend.buildCount(), first + 1);
    EXPECT_EQ(blend.tables, tables);
    blend.releaseTables();
    EXPECT_EQ(blend.tables, nullptr);
    // Releasing the tables leaves the weights in place, so the blend still holds a triple that
    // needs tables it no longer has.
    EXPECT_DOUBLE_EQ(blend.weightRed, 0.25);
    // Without tables a table triple draws nothing.
    Image32 dst(1, 1, 0x101010u), src(1, 1, 0xF0F0F0u);
    blend.blendRect(dst, src, 0, 0, 0, 0);
    EXPECT_EQ(dst.pixels[0], 0x101010u);
}

TEST(ChannelBlend, BlendAtClipsAndSkipsOutside) {
    ChannelBlend blend;
    blend.setWeights(0.25, 0.25, 0.25);
    Image32 dst(4, 4, 0x404040u), src(4, 4, 0xC0C0C0u);
    blend.blendAt(dst, 10, 0, src, 0, 0, 3, 3);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dst.pixels[i], 0x404040u);
    // Only the 2 x 2 corner from (2, 2) remains after clipping. Each channel there is 47 + 47 =
    // 94, as both products are 48 and lose a level.
    blend.blendAt(dst, 2, 2, src, 0, 0, 3, 3);
    const std::uint32_t mixed = dst.row(3)[3];
    EXPECT_EQ(mixed, rgb(scaleToLevel(64 * 0.75) + scaleToLevel(192 * 0.25),
                         scaleToLevel(64 * 0.75) + scaleToLevel(192 * 0.25),
                         scaleToLevel(64 * 0.75) + scaleToLevel(192 * 0.25)));
    EXPECT_EQ(dst.row(1)[1], 0x404040u);
    EXPECT_EQ(dst.row(2)[2], mixed);
}

}  // namespace
