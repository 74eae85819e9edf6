// The pure parts of the digit mosaic: digits, cell colours, the style actually drawn.
#include "present/digit_mosaic.h"

#include <gtest/gtest.h>

#include "present/canvas_conversion.h"

namespace {

TEST(MosaicColours, ColourReferenceSwapsRedAndBlue) {
    EXPECT_EQ(colorReferenceOf(0x00112233), 0x00332211u);
    EXPECT_EQ(colorReferenceOf(0x00FF0000), 0x000000FFu);
    EXPECT_EQ(colorReferenceOf(0xAB00FF00), 0x0000FF00u);  // the top byte is dropped
}

struct ColourCase {
    int style;
    COLORREF background;
    COLORREF text;
};

TEST(MosaicColours, EachStyleTakesItsColoursFromTheCellPixels) {
    const std::uint32_t p = 0x00112233, q = 0x00445566;
    const ColourCase cases[] = {
        {1, 0x00332211, 0x00332211},  // solid block of p
        {2, 0x00332211, 0x00665544},  // q on p
        {3, 0x00332211, 0},           // black on p
        {4, 0, 0x00332211},           // p on black
    };
    for (const ColourCase& c : cases) {
        const MosaicColours colours = mosaicColours(c.style, p, q);
        EXPECT_EQ(colours.background, c.background) << "style " << c.style;
        EXPECT_EQ(colours.text, c.text) << "style " << c.style;
    }
}

TEST(MosaicDigits, DigitsComeFromTheTopByteOfEachDraw) {
    std::uint32_t state = 0;
    // The first draw from state 0 gives 907633385 = 0x361962E9: top byte 54, digit 4.
    EXPECT_EQ(nextMosaicDigit(state), '4');
    EXPECT_EQ(state, 907633385u);
    for (int i = 0; i < 1000; ++i) {
        const char d = nextMosaicDigit(state);
        ASSERT_GE(d, '0');
        ASSERT_LE(d, '9');
    }
}

TEST(MosaicDigits, ARowStartsWhereTheRowSixteenAboveStartedOneFrameEarlier) {
    // Row state = row index + seed, and the seed drops by 16 per frame: the digits of row y in
    // frame n + 1 are those of row y - 16 in frame n.
    const std::uint32_t seedBefore = 0xFFFFFFF0u;  // wraps on the next frame
    const std::uint32_t seedAfter = seedBefore - 16;
    for (int y : {16, 32, 528}) {
        std::uint32_t before = static_cast<std::uint32_t>(y - 16) + seedBefore;
        std::uint32_t after = static_cast<std::uint32_t>(y) + seedAfter;
        for (int column = 0; column < 90; ++column)
            ASSERT_EQ(nextMosaicDigit(after), nextMosaicDigit(before)) << "row " << y << " column " << column;
    }
}

TEST(MosaicStyle, APaletteDisplayDrawsTwoColourDigitsInsteadOfThePicture) {
    struct Case {
        int style, depth, expected;
    };
    const Case cases[] = {{0, 8, 2}, {0, 16, 0}, {0, 32, 0}, {3, 8, 3}, {1, 32, 1}, {4, 24, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(effectiveMosaicStyle(c.style, c.depth), c.expected) << c.style << " at " << c.depth;
}

}  // namespace
