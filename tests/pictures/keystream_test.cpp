// The keystream over the embedded pictures: parameter derivation, generator set-up and unscramble.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pictures/masked_lcg.h"

namespace {

// Multiplier and increment worked out independently from the closed form for sample widths.
struct DerivedCase {
    std::uint32_t width;
    std::uint32_t multiplier;
    std::uint32_t increment;
};
// The values fit 2^width times pi/8 and 2^width times 0.2113, each moved to an allowed residue. At
// width 8 the first product is 100.5; the nearest multiple of 8 is 104, and adding 5 gives 109.
// The second is 54.1; the nearest even number is 54, and adding 1 gives 55. The 5 at width 1 shows
// that the derivation does not mask its results.
constexpr DerivedCase derivedCases[] = {
    {1, 5, 1},           {7, 53, 29},         {8, 109, 55},
    {9, 205, 109},       {16, 25741, 13851},  {27, 52707181, 28363545},
    {32, 1686629717u, 907633387u},
};

TEST(DeriveLcgParameters, MatchesTheClosedFormAtSampleWidths) {
    for (const auto& c : derivedCases) {
        const LcgParameters p = deriveLcgParameters(c.width);
        EXPECT_EQ(p.multiplier, c.multiplier) << "width " << c.width;
        EXPECT_EQ(p.increment, c.increment) << "width " << c.width;
    }
}

// With a power-of-two modulus, an odd increment and a multiplier that is 1 modulo 4 (as 5 modulo 8
// is) make the generator visit every state before it repeats.
TEST(DeriveLcgParameters, MultiplierIsFiveModEightAndIncrementOddAtEveryWidth) {
    for (std::uint32_t w = 1; w <= 32; ++w) {
        const LcgParameters p = deriveLcgParameters(w);
        EXPECT_EQ(p.multiplier % 8, 5u) << "width " << w;
        EXPECT_EQ(p.increment % 2, 1u) << "width " << w;
        // The tolerance of 1/1024 is 64 units at width 16, more than rounding and the added
        // constants can shift a value. At width 8, 109/256 is 0.426 against an expected 0.393,
        // which would fail.
        if (w >= 16) {  // below that the rounding and the +5 dominate the ratios
            const double scale = std::ldexp(1.0, static_cast<int>(w));
            EXPECT_NEAR(p.increment / scale, 0.5 - std::sqrt(3.0) / 6.0, 1.0 / 1024) << "width " << w;
            EXPECT_NEAR(p.multiplier / scale, std::atan(1.0) / 2.0, 1.0 / 1024) << "width " << w;
        }
    }
}

TEST(DeriveLcgParameters, ClampsTheWidth) {
    EXPECT_EQ(deriveLcgParameters(0).multiplier, deriveLcgParameters(1).multiplier);
    EXPECT_EQ(deriveLcgParameters(0).increment, deriveLcgParameters(1).increment);
    EXPECT_EQ(deriveLcgParameters(33).multiplier, deriveLcgParameters(32).multiplier);
    EXPECT_EQ(deriveLcgParameters(0xFFFFFFFFu).increment, deriveLcgParameters(32).increment);
}

// shift8 is the width minus 8, or 0 for states of at most 8 bits, so it brings the state's top
// byte down to bits 0-7: width 27 gives 19. Width 32 needs its own row because shifting a 32-bit 1
// by 32 is undefined in C++.
TEST(MaskedLcgInit, SetsMaskShiftAndMaskedParameters) {
    struct Case {
        std::uint32_t requested, width, mask, shift8;
    };
    const Case cases[] = {
        {0, 1, 0x1, 0},           {1, 1, 0x1, 0},          {5, 5, 0x1F, 0},
        {8, 8, 0xFF, 0},          {9, 9, 0x1FF, 1},        {27, 27, 0x7FFFFFF, 19},
        {32, 32, 0xFFFFFFFF, 24}, {33, 32, 0xFFFFFFFF, 24},
        {static_cast<std::uint32_t>(-1), 32, 0xFFFFFFFF, 24},  // a negative width taken as unsigned
    };
    for (const auto& c : cases) {
        MaskedLcg lcg;
        lcg.init(c.requested);
        EXPECT_EQ(lcg.width, c.width) << "requested " << c.requested;
        EXPECT_EQ(lcg.mask, c.mask) << "requested " << c.requested;
        EXPECT_EQ(lcg.shift8, c.shift8) << "requested " << c.requested;
        EXPECT_EQ(lcg.state, 1u);
        const LcgParameters p = deriveLcgParameters(c.width);
        // The derived multiplier can be wider than the state: at width 1 it is 5, and 5 & 1 leaves
        // 1.
        EXPECT_EQ(lcg.multiplier, p.multiplier & c.mask);
        EXPECT_EQ(lcg.increment, p.increment & c.mask);
    }
}

// The keystream is what unscramble XORs into a zero buffer.
std::vector<std::uint8_t> keystream(std::uint32_t seed, std::int32_t width, std::size_t n) {
    std::vector<std::uint8_t> bytes(n, 0);
    // A fatal ASSERT cannot be used here, because it returns without a value and this function
    // returns the bytes.
    EXPECT_TRUE(unscramble(bytes.data(), static_cast<std::int32_t>(n), seed, width));
    return bytes;
}

// Each byte is taken after a step, so the seed itself is never output first. At width 8 with seed
// 0, 0 * 109 + 55 gives 55, then 55 * 109 + 55 = 6050, which is 162 modulo 256.
TEST(Unscramble, KeystreamBytesAtWidthsEightThirtyTwoAndFive) {
    // Width 8: the byte is the whole state; the first byte comes from the state after one step.
    EXPECT_EQ(keystream(0, 8, 6), (std::vector<std::uint8_t>{55, 162, 49, 20, 187, 214}));
    // Width 32: bits 24-31 of the state.
    EXPECT_EQ(keystream(0x12345678, 32, 6), (std::vector<std::uint8_t>{46, 115, 197, 72, 120, 111}));
    // Width 5: the whole state, its upper bits zero.
    EXPECT_EQ(keystream(3, 5, 6), (std::vector<std::uint8_t>{6, 5, 16, 23, 10, 25}));
    // Width 27 with the top byte of the 27-bit state.
    EXPECT_EQ(keystream(0x6C3A91D5, 27, 6), (std::vector<std::uint8_t>{0x2F, 0x6E, 0x2C, 0x93, 0xF9, 0xE8}));
}

// XOR with the same byte twice cancels out, so the second call must restart from the same seed and
// width.
TEST(Unscramble, TwiceWithTheSameParametersRestoresTheBytes) {
    std::vector<std::uint8_t> original(1000);
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (const std::int32_t width : {1, 7, 8, 9, 16, 27, 32}) {
        std::vector<std::uint8_t> bytes = original;
        ASSERT_TRUE(unscramble(bytes.data(), static_cast<std::int32_t>(bytes.size()), 0xCAFEF00D, width));
        if (width >= 8) {
            EXPECT_NE(bytes, original) << "width " << width;
        }
        ASSERT_TRUE(unscramble(bytes.data(), static_cast<std::int32_t>(bytes.size()), 0xCAFEF00D, width));
        EXPECT_EQ(bytes, original) << "width " << width;
    }
}

TEST(Unscramble, RefusesBadArgumentsAndChangesNothing) {
    const std::array<std::uint8_t, 4> original{1, 2, 3, 4};
    struct Case {
        std::int32_t length, width;
    };
    // Here unscramble refuses the widths 0, 33 and -1, although MaskedLcg::init would clamp them.
    const Case cases[] = {{4, 0}, {4, 33}, {4, -1}, {-1, 8}};
    for (const auto& c : cases) {
        std::array<std::uint8_t, 4> bytes = original;
        EXPECT_FALSE(unscramble(bytes.data(), c.length, 99, c.width)) << c.length << " " << c.width;
        EXPECT_EQ(bytes, original);
    }
    EXPECT_FALSE(unscramble(nullptr, 4, 99, 8));
}

TEST(Unscramble, ZeroLengthSucceedsAndChangesNothing) {
    std::array<std::uint8_t, 2> bytes{7, 9};
    EXPECT_TRUE(unscramble(bytes.data(), 0, 12345, 27));
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 2>{7, 9}));
}

TEST(Unscramble, SeedBitsAboveTheWidthDoNotMatter) {
    struct Case {
        std::int32_t width;
        std::uint32_t seed, sameStream;
    };
    // Products and sums modulo 2^width depend only on the low bits of the seed. The width 27 pair
    // differs in bits 27-31 alone, and the width 1 pair shares a zero lowest bit.
    const Case cases[] = {
        {8, 0x000000A5, 0xFFFFFFA5},
        {27, 0x0123ABCD, 0xF923ABCD},
        {1, 0, 0xFFFFFFFE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keystream(c.seed, c.width, 64), keystream(c.sameStream, c.width, 64)) << "width " << c.width;
    // At width 32 every seed bit counts.
    EXPECT_NE(keystream(0x0123ABCD, 32, 64), keystream(0x8123ABCD, 32, 64));
}

}  // namespace
