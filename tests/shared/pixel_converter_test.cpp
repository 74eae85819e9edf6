/*
 * Checks the conversion of 0x00RRGGBB colours to a display's pixel layout. setMasks and
 * setStandard derive each channel's shift, width and dropped bits from its mask, and pack applies
 * them to three channel bytes. buildTables stores pack's results in a red table and a combined
 * green-blue table, so it has to run after the masks are set and before lookup.
 */
#include "shared/pixel_converter.h"

#include <gtest/gtest.h>

namespace {

TEST(SetBits, LowestAndHighest) {
    // Zero has no set bit but gives 0 from both functions, just as the value 1 does, so callers
    // cannot tell the two apart by the result.
    EXPECT_EQ(lowestSetBit(0), 0);
    EXPECT_EQ(highestSetBit(0), 0);
    EXPECT_EQ(lowestSetBit(0xF800), 11);
    EXPECT_EQ(highestSetBit(0xF800), 15);
    EXPECT_EQ(lowestSetBit(0x80000000u), 31);
    EXPECT_EQ(highestSetBit(1), 0);
    EXPECT_EQ(highestSetBit(0xFFFFFFFFu), 31);
}

TEST(PixelConverter, TablesStartZeroFilled) {
    PixelConverter c;
    ASSERT_EQ(c.redTable.count(), 256);
    ASSERT_EQ(c.greenBlueTable.count(), 65536);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(c.redTable[i], 0u);
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(c.greenBlueTable[i], 0u);
}

// Tables whose memory was refused when the converter was made (before the program started) are
// asked for again when the display set-up builds them.
TEST(PixelConverter, TablesMissingFromTheStartAreMadeWhenBuilt) {
    PixelConverter c;
    // Releasing the tables stands in for refused memory: buildTables has to allocate them again
    // before filling them.
    c.redTable.release();
    c.greenBlueTable.release();
    c.setMasks(32, 0xFF, 0xFF00, 0xFF0000);
    ASSERT_TRUE(c.buildTables());
    ASSERT_EQ(c.redTable.count(), 256);
    ASSERT_EQ(c.greenBlueTable.count(), 65536);
    EXPECT_EQ(c.lookup(0x00112233u), 0x00332211u);
}

TEST(PixelConverter, Format555IsNotStandard) {
    PixelConverter c;
    c.setMasks(16, 0x7C00, 0x03E0, 0x001F);
    EXPECT_FALSE(c.isStandard());
    EXPECT_EQ(c.redShift, 10);
    EXPECT_EQ(c.greenShift, 5);
    EXPECT_EQ(c.blueShift, 0);
    EXPECT_EQ(c.redDrop, 3);
    EXPECT_EQ(c.greenDrop, 3);
    EXPECT_EQ(c.blueDrop, 3);
    EXPECT_EQ(c.redMax, 31);
    EXPECT_EQ(c.pack(255, 255, 255), 0x7FFFu);
    c.buildTables();
    EXPECT_EQ(c.lookup(0x00FFFFFFu), 0x7FFFu);
    // 0x08 is the smallest channel value that survives a drop of 3 bits: 8 >> 3 = 1 in each
    // channel.
    EXPECT_EQ(c.lookup(0x00080808u), (1u << 10) | (1u << 5) | 1u);
}

TEST(PixelConverter, Format565IsStandard) {
    PixelConverter c;
    c.setStandard(16);
    EXPECT_TRUE(c.isStandard());
    EXPECT_EQ(c.redMask, 0xF800u);
    EXPECT_EQ(c.greenMask, 0x07E0u);
    EXPECT_EQ(c.blueMask, 0x001Fu);
    EXPECT_EQ(c.greenBits, 6);
    EXPECT_EQ(c.greenDrop, 2);
    // The direct formula and pack agree on 0x00FF8040.
    EXPECT_EQ(c.pack(0xFF, 0x80, 0x40), 0xFC08u);
}

TEST(PixelConverter, RedLowIn32BitsSwapsThroughTheTables) {
    PixelConverter c;
    c.setMasks(32, 0xFF, 0xFF00, 0xFF0000);
    EXPECT_FALSE(c.isStandard());
    c.buildTables();
    EXPECT_EQ(c.lookup(0x00112233u), 0x00332211u);
    EXPECT_EQ(c.lookup(0xAB112233u), 0x00332211u);  // the top byte takes no part
}

TEST(PixelConverter, PaletteModeGivesDepth16AndOneBitChannels) {
    PixelConverter c;
    c.setMasks(8, 0, 0, 0);
    EXPECT_EQ(c.bitsPerPixel, 16);
    EXPECT_FALSE(c.isStandard());
    EXPECT_EQ(c.redBits, 1);
    EXPECT_EQ(c.greenBits, 1);
    EXPECT_EQ(c.blueBits, 1);
    EXPECT_EQ(c.redShift, 0);
    // One bit is kept of eight, so a channel turns on only from 128 upwards.
    EXPECT_EQ(c.redDrop, 7);
    EXPECT_EQ(c.redMax, 1);
}

TEST(PixelConverter, WideAndZeroMasks) {
    PixelConverter c;
    c.setMasks(32, 0xFFF00000u, 0x000FFF00u, 0);
    EXPECT_EQ(c.redLow, 20);
    EXPECT_EQ(c.redHigh, 31);
    EXPECT_EQ(c.redBits, 8);  // wider than 8 counts as 8 at the lowest bit
    EXPECT_EQ(c.redShift, 20);
    EXPECT_EQ(c.greenBits, 8);
    EXPECT_EQ(c.greenShift, 8);
    EXPECT_EQ(c.blueBits, 1);
    EXPECT_EQ(c.blueShift, 0);
    // The byte fills bits 20 to 27; the mask's upper four bits stay clear.
    EXPECT_EQ(c.pack(0xFF, 0, 0), 0xFFu << 20);
    // An empty mask still counts as one bit at shift 0, so full blue sets bit 0 although the mask
    // is zero.
    EXPECT_EQ(c.pack(0, 0, 0xFF), 1u);
}

TEST(PixelConverter, DepthClampAndStandardChoices) {
    struct Case {
        int bits;
        int clamped;
        std::uint32_t red;
        bool standard;
    };
    // Depths below 16 rise to 16 and those above 32 fall to 32. A depth of 20 is kept and gets the
    // 8-8-8 masks, yet is not standard.
    const Case cases[] = {{8, 16, 0xF800, true},    {16, 16, 0xF800, true},   {24, 24, 0xFF0000, true},
                          {32, 32, 0xFF0000, true}, {40, 32, 0xFF0000, true}, {20, 20, 0xFF0000, false}};
    for (const Case& k : cases) {
        PixelConverter c;
        c.setStandard(k.bits);
        EXPECT_EQ(c.bitsPerPixel, k.clamped) << k.bits;
        EXPECT_EQ(c.redMask, k.red) << k.bits;
        EXPECT_EQ(c.isStandard(), k.standard) << k.bits;
    }
    PixelConverter c;
    c.setMasks(24, 0xF800, 0x07E0, 0x001F);  // 5-6-5 masks at 24 bits are not a direct layout
    EXPECT_FALSE(c.isStandard());
}

TEST(PixelConverter, TablesHoldPackOfEveryEntry) {
    PixelConverter c;
    // Red sits low and blue high here, so tables built with the two exchanged would not match.
    c.setMasks(16, 0x001F, 0x07E0, 0xF800);
    c.buildTables();
    for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(c.redTable[static_cast<int>(i)], c.pack(i, 0, 0));
    // The index holds green in its high byte and blue in its low byte.
    for (std::uint32_t j = 0; j < 65536; ++j)
        ASSERT_EQ(c.greenBlueTable[static_cast<int>(j)], c.pack(0, j >> 8, j & 0xFF));
}

}  // namespace
