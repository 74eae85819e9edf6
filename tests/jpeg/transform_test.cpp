// The two inverse transforms: documented edge cases, closeness to the exact transform, and the
// packed fast transform against its plain version on random and extreme blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "jpeg/accurate_idct.h"
#include "jpeg/fast_idct.h"
#include "jpeg/fast_idct_pair.h"
#include "shared/processor_lanes.h"
#include "jpeg/quant_scaling.h"

namespace {

// The exact 2-D inverse DCT of a dequantised block, level-shifted and limited.
void exactInverseDct(const std::int16_t* in, double* out) {
    // Rows of the block are vertical frequencies u and columns horizontal frequencies v, in plain
    // row order. Each output sums all 64 terms and stays unrounded, so a comparison measures the
    // distance from the true value and not from another rounding.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int u = 0; u < 8; ++u) {
                for (int v = 0; v < 8; ++v) {
                    // Zero frequency carries a factor of sqrt(0.5) in each direction, so a DC term
                    // alone comes to half its value before the division by 4: DC 80 gives 40 / 4 +
                    // 128 = 138 at every position.
                    const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
                    const double cv = v == 0 ? std::sqrt(0.5) : 1.0;
                    sum += cu * cv * in[u * 8 + v] * std::cos((2 * y + 1) * u * M_PI / 16) * std::cos((2 * x + 1) * v * M_PI / 16);
                }
            }
            out[y * 8 + x] = std::min(255.0, std::max(0.0, sum / 4 + 128));
        }
    }
}

// Positions are drawn with repetition and a drawn value may be 0, so nonZero is an upper limit on
// the coefficients that end up set.
std::vector<std::int16_t> randomBlock(std::mt19937& random, int range, int nonZero) {
    std::vector<std::int16_t> block(64, 0);
    for (int i = 0; i < nonZero; ++i) {
        const int position = static_cast<int>(random() % 64);
        // DC gets four times the range of the others: with range 200 it lies in -800 to 800 and an
        // AC value in -200 to 200.
        const int limit = position == 0 ? range * 4 : range;
        // The remainder is turned into an int before limit is subtracted; in the generator's
        // unsigned type a negative result would wrap.
        block[static_cast<std::size_t>(position)] = static_cast<std::int16_t>(static_cast<int>(random() % (2 * limit + 1)) - limit);
    }
    return block;
}

TEST(JpegAccurateIdct, DcOnlyBlocksGiveTheirLevel) {
    struct Case {
        std::int16_t dc;
        std::uint8_t sample;
    };
    // The cases cover both ends of the range, values past them and the rounding near zero: 7 gives
    // (28 + 16) >> 5 = 1, so 129, while -8 gives (-32 + 16) >> 5 = -1, so 127.
    const Case cases[] = {{0, 128}, {80, 138}, {-1024, 0}, {1016, 255}, {-8, 127}, {7, 129}, {2000, 255}, {-2000, 0}};
    for (const Case& c : cases) {
        std::int16_t block[64] = {};
        block[0] = c.dc;
        std::uint8_t samples[64];
        accurateInverseDct(block, samples);
        for (std::uint8_t s : samples) {
            ASSERT_EQ(s, c.sample) << "DC " << c.dc;
        }
        // ((d x 4 + 16) >> 5) + 128, limited.
        EXPECT_EQ(c.sample, std::clamp(((c.dc * 4 + 16) >> 5) + 128, 0, 255));
    }
}

TEST(JpegAccurateIdct, StaysWithinOneLevelOfTheExactTransform) {
    std::mt19937 random(99);
    for (int trial = 0; trial < 2000; ++trial) {
        // The seed is fixed, so a reported trial number always names the same block. Trials cycle
        // through 1 to 20 draws, from nearly empty blocks to fuller ones.
        const std::vector<std::int16_t> block = randomBlock(random, 200, 1 + trial % 20);
        // The transform works on a copy, so the exact one reads the original coefficients whatever
        // happens to the working block.
        std::vector<std::int16_t> work = block;
        std::uint8_t samples[64];
        accurateInverseDct(work.data(), samples);
        double exact[64];
        exactInverseDct(block.data(), exact);
        for (int i = 0; i < 64; ++i) {
            // Even perfect rounding can be half a level away from the unrounded value, so this
            // limit leaves the transform about half a level of error of its own.
            ASSERT_LE(std::abs(samples[i] - exact[i]), 1.0) << "trial " << trial << " sample " << i;
        }
    }
}

// The 64 output bytes are handed over as eight row pointers 8 bytes apart, so both versions fill
// the same row order and can be compared index by index.
void runFast(const std::vector<std::int16_t>& coefficients, const std::vector<std::int16_t>& quant, bool packed, std::uint8_t out[64]) {
    std::uint8_t* const rows[8] = {out, out + 8, out + 16, out + 24, out + 32, out + 40, out + 48, out + 56};
    if (packed) {
        fastInverseDct(coefficients.data(), quant.data(), rows);
    } else {
        fastInverseDctScalar(coefficients.data(), quant.data(), rows);
    }
}

std::vector<std::int16_t> scaledTable(int value) {
    std::vector<std::int16_t> table(64);
    for (int z = 0; z < 64; ++z) {
        // One quantiser value is used for the whole table, but the scaling depends on the
        // position, so the entries still differ.
        table[static_cast<std::size_t>(z)] = scaledQuantEntry(static_cast<std::uint32_t>(value), z);
    }
    return table;
}

TEST(JpegFastIdct, DcOnlyBlockGivesItsLevel) {
    // DC 80 with a quantiser of 1 (scaled entry 4): (320 >> 5) + 128 = 138.
    std::vector<std::int16_t> block(64, 0);
    block[0] = 80;
    std::uint8_t out[64];
    for (bool packed : {false, true}) {
        runFast(block, scaledTable(1), packed, out);
        for (std::uint8_t s : out) {
            ASSERT_EQ(s, 138);
        }
    }
}

TEST(JpegFastIdct, StaysCloseToTheExactTransform) {
    // A quantiser of 16 keeps the scaled entries precise (with 1 they are only 0 to 8).
    std::mt19937 random(7);
    const std::vector<std::int16_t> quant = scaledTable(16);
    double worst = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        const std::vector<std::int16_t> block = randomBlock(random, 8, 1 + trial % 12);
        std::vector<std::int16_t> dequantised(64);
        for (int i = 0; i < 64; ++i) {
            // The fast transform dequantises through its table, while the exact one needs the
            // products themselves. DC reaches 32 x 16 = 512, which is 64 levels, and the other
            // coefficients reach 128.
            dequantised[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(block[static_cast<std::size_t>(i)] * 16);
        }
        std::uint8_t out[64];
        runFast(block, quant, true, out);
        double exact[64];
        exactInverseDct(dequantised.data(), exact);
        for (int i = 0; i < 64; ++i) {
            worst = std::max(worst, std::abs(out[i] - exact[i]));
        }
    }
    // No rounding term, truncated products and the folded scale factors: a few levels.
    EXPECT_LE(worst, 4.0);
}

// A block and table for the bit-for-bit comparisons; the kinds cycle with the trial number.
void randomTransformCase(std::mt19937& random, int trial, std::vector<std::int16_t>& block, std::vector<std::int16_t>& quant) {
    std::uniform_int_distribution<int> any(-32768, 32767);
    block.assign(64, 0);
    quant.assign(64, 0);
    // Kinds 0 and 1 stress the wrapping of 16-bit arithmetic; kinds 2 and 3 look like real
    // pictures and differ only in the range of their quantisers.
    const int kind = trial % 4;
    for (int i = 0; i < 64; ++i) {
        if (kind == 0) {
            // Anything: products and sums wrap.
            block[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(any(random));
            quant[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(any(random));
        } else if (kind == 1) {
            // Extremes only.
            const std::int16_t extremes[] = {-32768, -32767, -1, 0, 1, 32767, 16384, -16384};
            // The 8 must match the length of the list above, or some values would never be drawn
            // or the index would run past its end.
            block[static_cast<std::size_t>(i)] = extremes[random() % 8];
            quant[static_cast<std::size_t>(i)] = extremes[random() % 8];
        } else {
            // Realistic blocks with scaled tables.
            quant[static_cast<std::size_t>(i)] = scaledQuantEntry(1 + static_cast<std::uint32_t>(random() % (kind == 2 ? 40 : 255)), i);
            // About three quarters of the coefficients keep the zero set at the start; the rest
            // lie in -200 to 199.
            if (random() % 4 == 0) {
                block[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(static_cast<int>(random() % 400) - 200);
            }
        }
    }
}

TEST(JpegFastIdct, PackedAndPlainVersionsAgreeBitForBit) {
    std::mt19937 random(2024);
    std::vector<std::int16_t> block;
    std::vector<std::int16_t> quant;
    for (int trial = 0; trial < 20000; ++trial) {
        // Both vectors are refilled from zero on each call, so nothing carries over from the trial
        // before. The 20000 trials give 5000 of each kind.
        randomTransformCase(random, trial, block, quant);
        std::uint8_t packed[64];
        std::uint8_t plain[64];
        runFast(block, quant, true, packed);
        runFast(block, quant, false, plain);
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(packed[i], plain[i]) << "trial " << trial << " sample " << i;
        }
    }
}

// The paired transform, on 256-bit lanes where this processor has them and on the single
// transform otherwise, against the plain version; each block of a pair has its own table.
TEST(JpegFastIdct, PairedVersionAgreesWithThePlainOneBitForBit) {
    std::mt19937 random(4048);
    std::vector<std::int16_t> blocks[2];
    std::vector<std::int16_t> quants[2];
    // Without wide lanes both passes run with false; the second still sees new blocks, because the
    // generator carries on.
    for (bool wide : {false, processorHasWideLanes()}) {
        for (int trial = 0; trial < 20000; ++trial) {
            randomTransformCase(random, trial, blocks[0], quants[0]);
            // Dividing by 4 makes the second block's kind change more slowly than the first's, so
            // 16 trials in a row cover every combination: trial 6 pairs kind 2 with kind 1.
            randomTransformCase(random, trial / 4, blocks[1], quants[1]);
            std::uint8_t paired[2][64];
            fastInverseDctPair(blocks[0].data(), quants[0].data(), paired[0], blocks[1].data(), quants[1].data(), paired[1], wide);
            for (int b = 0; b < 2; ++b) {
                std::uint8_t plain[64];
                // Each block is checked against its own plain result, so swapped blocks or tables
                // within a pair would show up.
                runFast(blocks[b], quants[b], false, plain);
                for (int i = 0; i < 64; ++i) {
                    ASSERT_EQ(paired[b][i], plain[i]) << "wide " << wide << " trial " << trial << " block " << b << " sample " << i;
                }
            }
        }
    }
}

TEST(JpegFastIdct, UsesPackedLanesOnX86) {
#if defined(__SSE2__)
    // The expected answer follows the macro as this test is compiled, so the test and the
    // transform must be built with the same instruction set options.
    EXPECT_TRUE(fastInverseDctUsesSimd());
#else
    EXPECT_FALSE(fastInverseDctUsesSimd());
#endif
}

}  // namespace

namespace {

TEST(JpegDcOnlyShortcut, GivesWhatTheFullTransformsGive) {
    std::mt19937 random(11);
    // The odd step reaches every pattern of the low bits, and so every rounding remainder, without
    // visiting all 65536 values.
    for (int dc = -32768; dc <= 32767; dc += 7) {
        std::int16_t block[64] = {};
        block[0] = static_cast<std::int16_t>(dc);
        std::uint8_t samples[64];
        accurateInverseDct(block, samples);
        ASSERT_EQ(accurateDcOnlySample(static_cast<std::int16_t>(dc)), samples[0]) << "DC " << dc;
        // The shortcut replaces a whole block by one value, which is right only if the block is
        // flat; the first and last samples stand for all 64.
        ASSERT_EQ(samples[63], samples[0]);

        std::vector<std::int16_t> coefficients(64, 0);
        coefficients[0] = static_cast<std::int16_t>(dc);
        std::vector<std::int16_t> quant(64, 0);
        // The quantiser covers the full 16-bit range, negative values included, so the shortcut
        // must also wrap its product the way the full transform does.
        quant[0] = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
        std::uint8_t out[64];
        runFast(coefficients, quant, true, out);
        ASSERT_EQ(fastDcOnlySample(coefficients[0], quant[0]), out[0]) << "DC " << dc << " quant " << quant[0];
        ASSERT_EQ(out[63], out[0]);
    }
}

}  // namespace
