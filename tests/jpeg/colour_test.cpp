// Colour tables, the conversion of one pixel, and the forming of rows in the five layouts
// against a direct per-pixel reading of the layout table.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "jpeg/colour_tables.h"
#include "jpeg/output_layout.h"
#include "shared/processor_lanes.h"

namespace {

// The tables hold computed entries, so buildColourTables has to run before any conversion reads
// them.
ColourTables tables() {
    ColourTables t;
    buildColourTables(t);
    return t;
}

// Entries are fixed-point factors scaled by 65536 and applied to the chroma value minus 128, which
// is why entry 128 is neutral. Red and blue are stored rounded and shifted. The two green tables
// keep full precision and are shifted once after being added, so the rounding term 32768 sits in
// cbToGreen alone.
TEST(JpegColour, TableEntriesAndDocumentedPixels) {
    const ColourTables t = tables();
    EXPECT_EQ(t.crToRed[128], 0);
    EXPECT_EQ(t.crToRed[255], (91882 * 127 + 32768) >> 16);
    EXPECT_EQ(t.cbToBlue[0], (116130 * -128 + 32768) >> 16);
    EXPECT_EQ(t.crToGreen[255], -46802 * 127);
    EXPECT_EQ(t.cbToGreen[128], 32768);

    std::uint8_t pixel[4] = {9, 9, 9, 9};
    convertYCbCrPixel(t, 128, 128, 128, pixel);
    EXPECT_EQ(pixel[0], 128);
    EXPECT_EQ(pixel[1], 128);
    EXPECT_EQ(pixel[2], 128);
    EXPECT_EQ(pixel[3], 9);  // left alone

    // Red is 255 plus 178 from the table, since 91882 x 127 / 65536 is about 178.05.
    convertYCbCrPixel(t, 255, 128, 255, pixel);
    EXPECT_EQ(pixel[0], 255);  // limited from 433
    EXPECT_EQ(pixel[1], 164);  // 255 + ((32768 - 46802 x 127) >> 16) = 255 - 91
    EXPECT_EQ(pixel[2], 255);

    // With both chroma values at 0, red and blue fall below zero and are limited to 0, while green
    // rises to 135.
    convertYCbCrPixel(t, 0, 0, 0, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], (32768 + 22554 * 128 + 46802 * 128) >> 16);
    EXPECT_EQ(pixel[2], 0);
}

// A single component is accepted whatever its sampling factors, so hBad passes there and is
// refused only with three components. Doubled luma in both directions gives a 16 x 16 MCU of four
// luma blocks followed by one block for each chroma component, hence blocks 3, 4 and 5 belong to
// components 0, 1 and 2.
TEST(JpegColour, LayoutsFromSampling) {
    const std::int32_t h444[3] = {1, 1, 1}, v444[3] = {1, 1, 1};
    const std::int32_t h420[3] = {2, 1, 1}, v420[3] = {2, 1, 1};
    const std::int32_t hBad[3] = {2, 2, 1}, vBad[3] = {1, 1, 1};
    OutputLayout layout{};
    ASSERT_TRUE(chooseOutputLayout(1, hBad, vBad, layout));
    EXPECT_EQ(layout.layout, 0);
    EXPECT_EQ(layout.pixelStride, 1);
    ASSERT_TRUE(chooseOutputLayout(3, h444, v444, layout));
    EXPECT_EQ(layout.layout, 1);
    EXPECT_EQ(layout.blocksPerMcu, 3);
    ASSERT_TRUE(chooseOutputLayout(3, h420, v420, layout));
    EXPECT_EQ(layout.layout, 4);
    EXPECT_EQ(layout.mcuWidth, 16);
    EXPECT_EQ(layout.mcuHeight, 16);
    EXPECT_EQ(layout.blocksPerMcu, 6);
    EXPECT_FALSE(chooseOutputLayout(3, hBad, vBad, layout));
    EXPECT_EQ(layoutBlockComponent(4, 3), 0);
    EXPECT_EQ(layoutBlockComponent(4, 4), 1);
    EXPECT_EQ(layoutBlockComponent(4, 5), 2);
    EXPECT_EQ(layoutBlockComponent(2, 2), 1);
}

// The sample of component plane `c` at pixel (x, y) of MCU m, read from the layout table.
struct PixelSource {
    const std::uint8_t* samples;
    OutputLayout layout;

    // Samples lie MCU after MCU, block after block, with 64 bytes per block in row order. In a
    // layout of 6 blocks, block 4 of MCU 1 starts at (6 + 4) x 64 = 640.
    int at(int m, int block, int row, int column) const {
        return samples[(m * layout.blocksPerMcu + block) * 64 + row * 8 + column];
    }
    // Picks the 8 x 8 block first and then the place inside it. In a 16 x 16 MCU, pixel (9, 10)
    // lies in block 1 x 2 + 1 = 3, at row 2 and column 1.
    int luma(int m, int x, int y) const {
        const int blocksAcross = layout.mcuWidth / 8;
        return at(m, (y / 8) * blocksAcross + x / 8, y % 8, x % 8);
    }
    // Valid only for the colour layouts, where the two chroma blocks follow the luma blocks.
    // Coordinates are scaled down to the 8 x 8 block, so neighbouring pixels share a sample where
    // chroma is halved: in a 16 x 16 MCU, (9, 10) reads row 5, column 4.
    int chroma(int m, int plane, int x, int y) const {
        const int lumaBlocks = layout.blocksPerMcu - 2;
        return at(m, lumaBlocks + plane, y * 8 / layout.mcuHeight, x * 8 / layout.mcuWidth);
    }
};

// Compares the row kernels with a slow, direct reading of random samples. The index into hs and vs
// is also the layout number that chooseOutputLayout must return, so the order of the sampling sets
// matters.
TEST(JpegColour, FormedRowsMatchThePerPixelDefinitionInEveryLayout) {
    const ColourTables t = tables();
    std::mt19937 random(5);
    const std::int32_t hs[5][3] = {{1, 1, 1}, {1, 1, 1}, {2, 1, 1}, {1, 1, 1}, {2, 1, 1}};
    const std::int32_t vs[5][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}, {2, 1, 1}};
    for (int layoutIndex = 0; layoutIndex < 5; ++layoutIndex) {
        OutputLayout layout{};
        ASSERT_TRUE(chooseOutputLayout(layoutIndex == 0 ? 1 : 3, hs[layoutIndex], vs[layoutIndex], layout));
        ASSERT_EQ(layout.layout, layoutIndex);
        const int mcus = 3;
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(mcus * layout.blocksPerMcu * 64));
        for (std::uint8_t& s : samples) {
            s = static_cast<std::uint8_t>(random());
        }
        const PixelSource source{samples.data(), layout};
        const std::size_t rowSize = static_cast<std::size_t>(mcus * layout.mcuWidth * layout.pixelStride);
        std::vector<std::uint8_t> row1(rowSize, 0);
        std::vector<std::uint8_t> row2(rowSize, 0);
        // Layouts 3 and 4 have MCUs 16 rows high and form two rows per call, so r advances by 2
        // and the second row goes to row2.
        const bool pairs = layoutIndex >= 3;
        // Both forms of the row kernels where this processor has 256-bit lanes.
        for (bool wide : {false, processorHasWideLanes()}) {
            for (int r = 0; r < layout.mcuHeight; r += pairs ? 2 : 1) {
                // Refilling with 0xEE before each call keeps bytes of an earlier row from passing
                // as new output, and makes an unwritten fourth byte differ from the expected 0.
                std::fill(row1.begin(), row1.end(), 0xEE);
                std::fill(row2.begin(), row2.end(), 0xEE);
                formRows(layout, t, samples.data(), mcus, r, row1.data(), row2.data(), wide);
                for (int pass = 0; pass < (pairs ? 2 : 1); ++pass) {
                    const std::vector<std::uint8_t>& row = pass == 0 ? row1 : row2;
                    const int y = r + pass;
                    for (int m = 0; m < mcus; ++m) {
                        for (int x = 0; x < layout.mcuWidth; ++x) {
                            // The stride is 1 byte for the single-component layout and 4 for the
                            // colour layouts, so this is a byte position in the row and not a
                            // pixel number.
                            const std::size_t at = static_cast<std::size_t>((m * layout.mcuWidth + x) * layout.pixelStride);
                            if (layoutIndex == 0) {
                                ASSERT_EQ(row[at], source.luma(m, x, y)) << "wide " << wide;
                                continue;
                            }
                            std::uint8_t expected[4] = {0, 0, 0, 0};  // the fourth byte is 0
                            // Only the first three bytes are written by the conversion, so the
                            // fourth keeps the 0 set above.
                            convertYCbCrPixel(t, source.luma(m, x, y), source.chroma(m, 0, x, y), source.chroma(m, 1, x, y), expected);
                            for (int ch = 0; ch < 4; ++ch) {
                                ASSERT_EQ(row[at + static_cast<std::size_t>(ch)], expected[ch])
                                    << "wide " << wide << " layout " << layoutIndex << " row " << y << " mcu " << m << " x " << x << " channel " << ch;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

namespace {

// 1024 MCUs of 64 pixels make 65536, exactly one pixel for each pair of Cb and Cr. Pixel 65535,
// the last, has 255 for both.
TEST(JpegColour, EveryChromaPairConvertsAsItsTablesSay) {
    // Layout 1 over 1024 MCUs: pixel i of the picture has Cb = i >> 8 and Cr = i & 255.
    const ColourTables t = tables();
    const std::int32_t ones[3] = {1, 1, 1};
    OutputLayout layout{};
    ASSERT_TRUE(chooseOutputLayout(3, ones, ones, layout));
    const int mcus = 1024;
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(mcus) * 3 * 64);
    for (int m = 0; m < mcus; ++m) {
        for (int p = 0; p < 64; ++p) {
            const int i = m * 64 + p;
            // Luma varies with the pixel number, so the sums are tried at many brightness levels
            // and some reach the limits at 0 and 255.
            samples[static_cast<std::size_t>((m * 3) * 64 + p)] = static_cast<std::uint8_t>((i * 7) & 255);
            samples[static_cast<std::size_t>((m * 3 + 1) * 64 + p)] = static_cast<std::uint8_t>(i >> 8);
            samples[static_cast<std::size_t>((m * 3 + 2) * 64 + p)] = static_cast<std::uint8_t>(i & 255);
        }
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(mcus) * 8 * 4);
    for (int r = 0; r < 8; ++r) {
        // Layout 1 forms one row per call, so no second row buffer is given.
        formRows(layout, t, samples.data(), mcus, r, row.data(), nullptr, false);
        for (int m = 0; m < mcus; ++m) {
            for (int x = 0; x < 8; ++x) {
                // Rebuilds the pixel number from its place in the row: each MCU adds 64 and each
                // row inside the block adds 8, the same numbering that filled the samples.
                const int i = m * 64 + r * 8 + x;
                std::uint8_t expected[4] = {0, 0, 0, 0};
                convertYCbCrPixel(t, (i * 7) & 255, i >> 8, i & 255, expected);
                const std::uint8_t* got = row.data() + (m * 8 + x) * 4;
                ASSERT_EQ(got[0], expected[0]) << "Cb " << (i >> 8) << " Cr " << (i & 255);
                ASSERT_EQ(got[1], expected[1]) << "Cb " << (i >> 8) << " Cr " << (i & 255);
                ASSERT_EQ(got[2], expected[2]) << "Cb " << (i >> 8) << " Cr " << (i & 255);
            }
        }
    }
}

}  // namespace

namespace {

// The kernels are compared in both forms with convertYCbCrPixel for layouts 1 to 4; layout 0 has
// no chroma and is left out.
TEST(JpegColour, EveryChromaPairConvertsAsItsTablesSayInEveryColourLayout) {
    // 1025 MCUs (an odd count, so that the kernels that take MCUs in pairs also meet a last one
    // alone): chroma entry p of MCU m holds Cb = i >> 8 and Cr = i & 255 for i = m * 64 + p, so
    // every pair appears; luma is random.
    const ColourTables t = tables();
    std::mt19937 random(17);
    const std::int32_t hs[5][3] = {{1, 1, 1}, {1, 1, 1}, {2, 1, 1}, {1, 1, 1}, {2, 1, 1}};
    const std::int32_t vs[5][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}, {2, 1, 1}};
    const int mcus = 1025;
    for (int layoutIndex = 1; layoutIndex < 5; ++layoutIndex) {
        OutputLayout layout{};
        ASSERT_TRUE(chooseOutputLayout(3, hs[layoutIndex], vs[layoutIndex], layout));
        const int lumaBlocks = layout.blocksPerMcu - 2;
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(mcus * layout.blocksPerMcu * 64));
        for (int m = 0; m < mcus; ++m) {
            // Each MCU is filled in the order PixelSource reads it: the luma blocks, then one
            // block of Cb and one of Cr.
            std::uint8_t* mcu = samples.data() + static_cast<std::size_t>(m * layout.blocksPerMcu * 64);
            for (int p = 0; p < lumaBlocks * 64; ++p) {
                mcu[p] = static_cast<std::uint8_t>(random());
            }
            for (int p = 0; p < 64; ++p) {
                // The mask matters only for the last MCU: its numbers start at 1024 x 64 = 65536
                // and wrap to 0, without which i >> 8 would pass 255.
                const int i = (m * 64 + p) & 0xFFFF;
                mcu[lumaBlocks * 64 + p] = static_cast<std::uint8_t>(i >> 8);
                mcu[(lumaBlocks + 1) * 64 + p] = static_cast<std::uint8_t>(i & 255);
            }
        }
        const PixelSource source{samples.data(), layout};
        const std::size_t rowSize = static_cast<std::size_t>(mcus * layout.mcuWidth * 4);
        std::vector<std::uint8_t> rows[2] = {std::vector<std::uint8_t>(rowSize), std::vector<std::uint8_t>(rowSize)};
        const bool pairs = layoutIndex >= 3;
        // Where the processor lacks wide lanes both rounds use the narrow form, so the test still
        // passes there but says nothing about the wide one.
        for (bool wide : {false, processorHasWideLanes()}) {
            for (int r = 0; r < layout.mcuHeight; r += pairs ? 2 : 1) {
                std::fill(rows[0].begin(), rows[0].end(), 0xEE);
                std::fill(rows[1].begin(), rows[1].end(), 0xEE);
                formRows(layout, t, samples.data(), mcus, r, rows[0].data(), rows[1].data(), wide);
                for (int pass = 0; pass < (pairs ? 2 : 1); ++pass) {
                    const int y = r + pass;
                    for (int m = 0; m < mcus; ++m) {
                        for (int x = 0; x < layout.mcuWidth; ++x) {
                            std::uint8_t expected[4] = {0, 0, 0, 0};
                            // Taken before the conversion so that a failure message can name the
                            // chroma pair. With halved chroma several pixels read the same pair,
                            // each with its own random luma.
                            const int cb = source.chroma(m, 0, x, y);
                            const int cr = source.chroma(m, 1, x, y);
                            convertYCbCrPixel(t, source.luma(m, x, y), cb, cr, expected);
                            const std::uint8_t* got = rows[pass].data() + (m * layout.mcuWidth + x) * 4;
                            // The fourth byte is compared too and must be 0, which the 0xEE
                            // filling turns into a real check.
                            for (int ch = 0; ch < 4; ++ch) {
                                ASSERT_EQ(got[ch], expected[ch]) << "wide " << wide << " layout " << layoutIndex << " Cb " << cb
                                                                 << " Cr " << cr << " channel " << ch;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
