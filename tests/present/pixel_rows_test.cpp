// Row conversion of canvas pixels into the display layouts, direct and through the tables.
#include "present/pixel_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shared/pixel_converter.h"

namespace {

// One display layout with one input pixel and the bytes it must turn into, lowest address first.
struct RowCase {
    const char* name;
    int depth;
    std::uint32_t red, green, blue;  // channel masks
    // Checked against the converter's own answer, and also decides which of the two conversion
    // functions the test calls.
    bool standard;                   // the direct path applies
    std::uint32_t pixel;
    std::vector<std::uint8_t> expected;  // bytes of one converted pixel
};

// Worked for rgb565: 0xFF8040 has red 255 >> 3 = 31, green 128 >> 2 = 32 and blue 64 >> 3 = 8,
// which packs to 0xFC08 and is stored as 08 FC. In rgb555 green keeps five bits, 128 >> 3 = 16,
// giving 0x7E08.
const RowCase rowCases[] = {
    {"xrgb8888", 32, 0xFF0000, 0xFF00, 0xFF, true, 0x00112233, {0x33, 0x22, 0x11, 0x00}},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, true, 0x00FF8040, {0x08, 0xFC}},
    {"rgb888", 24, 0xFF0000, 0xFF00, 0xFF, true, 0x00112233, {0x33, 0x22, 0x11}},
    {"rgb555 white", 16, 0x7C00, 0x03E0, 0x001F, false, 0x00FFFFFF, {0xFF, 0x7F}},
    {"rgb555 mixed", 16, 0x7C00, 0x03E0, 0x001F, false, 0x00FF8040, {0x08, 0x7E}},
    {"xbgr8888", 32, 0xFF, 0xFF00, 0xFF0000, false, 0x00112233, {0x11, 0x22, 0x33, 0x00}},
    {"bgr888", 24, 0xFF, 0xFF00, 0xFF0000, false, 0x00112233, {0x11, 0x22, 0x33}},
};

class PixelRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(PixelRowTest, ConvertsEveryPixelOfTheRowAndNothingBeyond) {
    const RowCase& c = GetParam();
    PixelConverter converter;
    // The masks come first, since the tables are built from them and the lookup path reads the
    // tables.
    converter.setMasks(c.depth, c.red, c.green, c.blue);
    converter.buildTables();
    ASSERT_EQ(converter.isStandard(), c.standard);

    // Five pixels make a 24-bit row of 15 bytes, not a multiple of four, so writing whole 32-bit
    // words at the end would touch the guard bytes.
    constexpr int count = 5;
    const std::uint32_t in[count] = {c.pixel, c.pixel, c.pixel, c.pixel, c.pixel};
    const int bytes = c.depth / 8;
    std::vector<std::uint8_t> out(count * bytes + 8, 0xAB);  // guard bytes after the row
    if (c.standard)
        convertRowStandard(in, count, out.data(), c.depth);
    else
        convertRowLookup(in, count, out.data(), c.depth, converter);

    for (int i = 0; i < count; ++i)
        for (int b = 0; b < bytes; ++b)
            EXPECT_EQ(out[i * bytes + b], c.expected[b]) << "pixel " << i << " byte " << b;
    for (std::size_t g = count * bytes; g < out.size(); ++g) EXPECT_EQ(out[g], 0xAB) << "guard byte " << g;
}

INSTANTIATE_TEST_SUITE_P(Layouts, PixelRowTest, ::testing::ValuesIn(rowCases),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "rgb555 white" becomes "rgb555_white".
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST(PixelRows, DepthsWithoutALayoutWriteNothing) {
    PixelConverter converter;
    // The converter itself is set up for a valid 16-bit layout; only the depth passed to the row
    // functions is unsupported.
    converter.setMasks(16, 0x7C00, 0x03E0, 0x001F);
    converter.buildTables();
    const std::uint32_t in[3] = {0x00FFFFFF, 0x00123456, 0x00ABCDEF};
    for (int depth : {8, 15, 0, 31}) {
        std::vector<std::uint8_t> out(16, 0xAB);
        convertRowStandard(in, 3, out.data(), depth);
        convertRowLookup(in, 3, out.data(), depth, converter);
        for (std::uint8_t v : out) EXPECT_EQ(v, 0xAB) << "depth " << depth;
    }
}

TEST(PixelRows, TheTopByteOfACanvasPixelTakesNoPart) {
    PixelConverter converter;
    converter.setMasks(32, 0xFF, 0xFF00, 0xFF0000);
    converter.buildTables();
    // The top byte is set to 0xFF so that it would show if it leaked into the result. Red 0x11
    // goes to the lowest byte and blue 0x33 to the third, leaving the highest byte zero.
    const std::uint32_t in[1] = {0xFF112233};
    std::uint32_t out = 0;
    convertRowLookup(in, 1, reinterpret_cast<std::uint8_t*>(&out), 32, converter);
    EXPECT_EQ(out, 0x00332211u);
}

}  // namespace
