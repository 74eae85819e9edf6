/*
 * Checks a 32-bit pixel image, covering its allocation, filling, copying and dither noise,
 * together with the random generator that drives the noise. The noise call takes a generator state
 * and returns the advanced one, so the tests run Lcg32 beside it from the same start and predict
 * each pixel and the final state. Pixels are stored row by row, and the constructor, fill and
 * allocate store colours with the top byte cleared.
 */
#include "image/image32.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/lcg32.h"

namespace {

// Multiplying by 0x010101 repeats v in all three channels; this holds only for v in 0..255, as
// other values carry into neighbouring channels.
std::uint32_t grey(int v) {
    return static_cast<std::uint32_t>(v) * 0x010101u;
}

// Each call advances the state by one multiply and add modulo 2^32, whatever the width of the
// result. From state 0 only the added constant remains; the narrower reads take the top bits of
// the new state.
TEST(Lcg32, StepsAndReadOuts) {
    std::uint32_t state = 0;
    EXPECT_EQ(Lcg32::next32(state), 907633385u);
    EXPECT_EQ(state, 907633385u);
    const std::uint32_t next = 907633385u * 1686629717u + 907633385u;
    std::uint32_t a = 907633385u, b = 907633385u, c = 907633385u;
    EXPECT_EQ(Lcg32::next32(a), next);
    EXPECT_EQ(Lcg32::next16(b), next >> 16);
    EXPECT_EQ(Lcg32::next8(c), next >> 24);
    EXPECT_EQ(b, next);
    EXPECT_EQ(c, next);
}

TEST(Image32, ConstructionAllocatesAndFills) {
    Image32 empty;
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(empty.pixels, nullptr);

    Image32 img(3, 2, 0xAB123456u);
    ASSERT_NE(img.pixels, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(img.pixels[i], 0x123456u);

    // fill returns the colour as stored, with the top byte already cleared.
    EXPECT_EQ(img.fill(0xFF00FF00u), 0x0000FF00u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(img.pixels[i], 0x0000FF00u);

    img.allocate(4, 5, 0x010203u);
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.height, 5);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(img.pixels[i], 0x010203u);
}

// copyFrom needs equal width and height, not just an equal pixel count: a 4 x 3 source leaves a 3
// x 4 image unchanged. Copying an image onto itself must keep its pixels.
TEST(Image32, CopyConstructionAndCopyFrom) {
    Image32 a(4, 3, 0);
    for (int i = 0; i < 12; ++i) a.pixels[i] = static_cast<std::uint32_t>(i * 1000);
    Image32 b(a);
    ASSERT_EQ(b.width, 4);
    ASSERT_EQ(b.height, 3);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b.pixels[i], a.pixels[i]);

    Image32 other(3, 4, 0x777777u);  // same count, other shape: left alone
    other.copyFrom(a);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(other.pixels[i], 0x777777u);

    a.copyFrom(a);
    EXPECT_EQ(a.pixels[5], 5000u);

    Image32 c(4, 3, 1);
    c.copyFrom(a);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(c.pixels[i], a.pixels[i]);
}

TEST(Image32, SetPixelsTakesRawValues) {
    Image32 img(2, 2, 0);
    const std::uint32_t raw[4] = {1, 2, 3, 4};
    img.setPixels(raw);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(img.pixels[i], raw[i]);
}

// A zero width gives no pixel storage, yet fill still returns its colour, and the noise returns
// the state it was given because no pixel draws a number.
TEST(Image32, EmptyImageHoldsNothingAndNoiseKeepsState) {
    Image32 img(0, 7, 5);
    EXPECT_EQ(img.pixels, nullptr);
    EXPECT_EQ(img.fill(3), 3u);
    EXPECT_EQ(img.addDitherNoise(-5, 1234u), 1234u);
}

// Each offset uses 8 + level random bits, so at -8 none are left; the generator must not advance
// either.
TEST(Image32DitherNoise, LevelsAtOrBelowMinusEightChangeNothing) {
    for (int level : {-8, -9, -100}) {
        Image32 img(3, 2, 0x808080u);
        EXPECT_EQ(img.addDitherNoise(level, 99u), 99u) << level;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(img.pixels[i], 0x808080u);
    }
}

TEST(Image32DitherNoise, AdvancesOneStepPerPixelInRowOrder) {
    Image32 img(3, 2, 0x808080u);
    std::uint32_t expected = 42u;
    std::vector<int> offsets;
    // At level -5 the top three bits give 0..7, and subtracting 3 makes the offset -3..4. Each
    // next8 call also advances expected, which ends as the state the noise call must return.
    for (int i = 0; i < 6; ++i) offsets.push_back(static_cast<int>(Lcg32::next8(expected) >> 5) - 3);
    EXPECT_EQ(img.addDitherNoise(-5, 42u), expected);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(img.pixels[i], grey(128 + offsets[static_cast<size_t>(i)])) << i;
}

TEST(Image32DitherNoise, BlackAndWhiteClampWithinOneStep) {
    Image32 black(64, 64, 0);
    black.addDitherNoise(-5, 7u);
    Image32 white(64, 64, 0xFFFFFFu);
    white.addDitherNoise(-5, 7u);
    bool sawBlackNonZero = false, sawWhiteBelow = false;
    for (int i = 0; i < 64 * 64; ++i) {
        const std::uint32_t b = black.pixels[i];
        const std::uint32_t w = white.pixels[i];
        ASSERT_EQ(b & 0xFF, (b >> 8) & 0xFF);  // one offset for all three channels
        ASSERT_EQ(b & 0xFF, (b >> 16) & 0xFF);
        ASSERT_EQ(b >> 24, 0u);
        // Offsets reach from -3 to 4, so clamping leaves black at 0..4 and white at 252..255
        // instead of wrapping round.
        ASSERT_LE(b & 0xFF, 4u);
        ASSERT_GE(w & 0xFF, 252u);
        ASSERT_EQ(w, grey(static_cast<int>(w & 0xFF)));
        sawBlackNonZero |= (b & 0xFF) != 0;
        sawWhiteBelow |= (w & 0xFF) != 255;
    }
    // The bounds above would also hold for untouched images, so these flags prove that noise was
    // added.
    EXPECT_TRUE(sawBlackNonZero);
    EXPECT_TRUE(sawWhiteBelow);
}

TEST(Image32DitherNoise, PositiveLevelActsAsZeroAndChannelsMoveTogether) {
    Image32 a(8, 8, 0x10F080u);
    Image32 b(8, 8, 0x10F080u);
    EXPECT_EQ(a.addDitherNoise(5, 3u), b.addDitherNoise(0, 3u));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(a.pixels[i], b.pixels[i]);

    // Level -3: offsets -15..+16 added equally before clamping.
    Image32 c(16, 16, 0x404040u);
    std::uint32_t s = 11u;
    c.addDitherNoise(-3, 11u);
    for (int i = 0; i < 256; ++i) {
        // This separate generator starts from the same state and must step once per pixel to stay
        // aligned with the image.
        const int n = static_cast<int>(Lcg32::next8(s) >> 3) - 15;
        EXPECT_EQ(c.pixels[i], grey(64 + n));
    }
}

}  // namespace
