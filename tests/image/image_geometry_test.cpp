/*
 * Checks the rectangle arithmetic between a source and a destination image: clipping, centring,
 * copying, averaging and mirrored tiling. Clipping and centring work on numbers alone and report
 * through reference arguments, while the drawing tests use tiny images whose pixel values reveal
 * which source position was read. Source rectangles are given by inclusive left, top, right and
 * bottom, and a destination position names where the first corner lands.
 */
#include "image/image_geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/image32.h"

namespace {

// The six values that clipBlitRect changes in place, used both as a case's input and as its
// expected result.
struct ClipValues {
    std::int32_t dstX, dstY, left, top, right, bottom;
};

struct ClipCase {
    const char* name;
    std::int32_t dw, dh, sw, sh;
    ClipValues in;
    bool result;
    ClipValues out;
};

// Each case also checks the six values after a false result, since clipping may already have
// changed some of them by then.
class ClipBlitRect : public testing::TestWithParam<ClipCase> {};

TEST_P(ClipBlitRect, CutsAgainstBothImages) {
    const ClipCase& c = GetParam();
    ClipValues v = c.in;
    EXPECT_EQ(clipBlitRect(c.dw, c.dh, v.dstX, v.dstY, c.sw, c.sh, v.left, v.top, v.right, v.bottom),
              c.result);
    EXPECT_EQ(v.dstX, c.out.dstX);
    EXPECT_EQ(v.dstY, c.out.dstY);
    EXPECT_EQ(v.left, c.out.left);
    EXPECT_EQ(v.top, c.out.top);
    EXPECT_EQ(v.right, c.out.right);
    EXPECT_EQ(v.bottom, c.out.bottom);
}

// In DestinationCutWins the source needs a cut of 3 and the destination a cut of 5; the larger one
// covers both, so dstX goes from -5 to 0 and left from -3 to 2. In DestinationAtWidth no column
// fits, so right becomes 0 + (10 - 1 - 10) = -1, which lies left of 0 and gives false. One column
// earlier, right is 0 and a single column remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipBlitRect,
    testing::Values(
        ClipCase{"EmptySourceUnchanged", 10, 10, 10, 10, {2, 3, 5, 1, 4, 6}, false, {2, 3, 5, 1, 4, 6}},
        ClipCase{"InsideUnchanged", 10, 10, 10, 10, {2, 3, 1, 1, 4, 6}, true, {2, 3, 1, 1, 4, 6}},
        ClipCase{"SourceLeftBelowZero", 10, 10, 10, 10, {0, 0, -3, 0, 4, 4}, true, {3, 0, 0, 0, 4, 4}},
        ClipCase{"DestinationCutWins", 10, 10, 10, 10, {-5, 0, -3, 0, 4, 4}, true, {0, 0, 2, 0, 4, 4}},
        ClipCase{"TopCut", 10, 10, 10, 10, {0, -2, 0, 0, 4, 4}, true, {0, 0, 0, 2, 4, 4}},
        ClipCase{"DestinationAtWidth", 10, 10, 10, 10, {10, 0, 0, 0, 3, 3}, false, {10, 0, 0, 0, -1, 3}},
        ClipCase{"DestinationOneLess", 10, 10, 10, 10, {9, 0, 0, 0, 3, 3}, true, {9, 0, 0, 0, 0, 3}},
        ClipCase{"SourceRightBeyond", 20, 20, 10, 10, {0, 0, 5, 5, 14, 12}, true, {0, 0, 5, 5, 9, 9}}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

// A smaller source is placed inside the destination: (800 - 720) / 2 = 40. A larger one starts at
// 0 and is cropped equally on both sides instead, so its columns run from 40 to 40 + 720 - 1 =
// 759.
TEST(CentreBlitRect, SmallerAndLargerSources) {
    std::int32_t x, y, l, t, r, b;
    ASSERT_TRUE(centreBlitRect(800, 600, x, y, 720, 540, l, t, r, b));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 719);
    EXPECT_EQ(b, 539);

    ASSERT_TRUE(centreBlitRect(720, 540, x, y, 800, 600, l, t, r, b));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(l, 40);
    EXPECT_EQ(t, 30);
    EXPECT_EQ(r, 759);
    EXPECT_EQ(b, 569);

    // Odd sizes: each half truncated on its own.
    ASSERT_TRUE(centreBlitRect(11, 9, x, y, 4, 3, l, t, r, b));
    // 11 / 2 = 5 less 4 / 2 = 2 gives 3, and for y 4 - 1 = 3.
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
}

// Numbering starts at 1, so a 0 in a destination means that nothing was copied there.
Image32 numbered(int w, int h) {
    Image32 img(w, h, 0);
    for (int i = 0; i < w * h; ++i) img.pixels[i] = static_cast<std::uint32_t>(i + 1);
    return img;
}

TEST(CopyRect, CopiesRowsToPosition) {
    Image32 src = numbered(5, 4);
    Image32 dst(6, 6, 0);
    copyRect(dst, 2, 3, src, 1, 1, 3, 2);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 2 && x <= 4 && y >= 3 && y <= 4;
            // Undoes the move to find the source pixel: destination (2, 3) came from source (1,
            // 1), which is index 1 + 1 x 5 = 6 in the image 5 wide.
            const std::uint32_t expected = inside ? src.pixels[(x - 2 + 1) + (y - 3 + 1) * 5] : 0u;
            EXPECT_EQ(dst.row(y)[x], expected) << x << "," << y;
        }
    }
}

// Placing the source at (-1, -1) drops its first row and column, so 3 x 3 pixels land at the
// origin and the last destination row and column stay 0.
TEST(CopyRect, ClippedVariantCutsAndSkipsOutside) {
    Image32 src = numbered(4, 4);
    Image32 dst(4, 4, 0);
    copyRectClipped(dst, -1, -1, src, 0, 0, 3, 3);
    EXPECT_EQ(dst.row(0)[0], src.row(1)[1]);
    EXPECT_EQ(dst.row(2)[2], src.row(3)[3]);
    EXPECT_EQ(dst.row(3)[3], 0u);

    Image32 untouched(4, 4, 9);
    copyRectClipped(untouched, 10, 10, src, 0, 0, 3, 3);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(untouched.pixels[i], 9u);
}

struct HalfCase {
    int s, d, result;
};

// The listed results equal s / 2 + d - d / 2 in whole numbers. For 100 over 51 that is 50 + 51 -
// 25 = 76, rounded up because the destination is odd; 255 over 254 gives 127 + 127 = 254, rounded
// down because it is even.
TEST(BlendHalf, DestinationOddBitDecidesRounding) {
    const HalfCase cases[] = {{1, 0, 0},       {0, 1, 1}, {255, 254, 254}, {254, 255, 255},
                              {255, 255, 255}, {0, 0, 0}, {100, 51, 76}};
    for (const HalfCase& c : cases) {
        // Put the case in each channel with different values elsewhere to catch carries.
        for (int shift : {0, 8, 16}) {
            Image32 src(1, 1, static_cast<std::uint32_t>(c.s) << shift);
            Image32 dst(1, 1, static_cast<std::uint32_t>(c.d) << shift);
            blendHalfRect(dst, 0, 0, src, 0, 0, 0, 0);
            EXPECT_EQ(dst.pixels[0], static_cast<std::uint32_t>(c.result) << shift) << c.s << " " << c.d;
        }
    }
    Image32 src(1, 1, 0xFFFFFFu), dst(1, 1, 0xFFFFFFu);
    blendHalfRectClipped(dst, 0, 0, src, 0, 0, 0, 0);
    EXPECT_EQ(dst.pixels[0], 0xFFFFFFu);
}

// Each source pixel holds its own column number, so the returned row lists the source columns that
// tileMirrored read.
std::vector<int> tiledColumns(int sourceWidth, int offsetX, int count) {
    Image32 src(sourceWidth, 1, 0);
    for (int x = 0; x < sourceWidth; ++x) src.pixels[x] = static_cast<std::uint32_t>(x);
    Image32 dst(count, 1, 0);
    tileMirrored(dst, src, offsetX, 0);
    return std::vector<int>(dst.pixels, dst.pixels + count);
}

// The pattern repeats every two source widths, and the offset says where in it the first
// destination column starts. For width 4 and offset 21, 21 mod 8 = 5, which lies in the reflected
// half and reads column 7 - 5 = 2. An offset of -1 is the same as 7 and reads column 0.
TEST(TileMirrored, ReflectsEveryOddCopy) {
    EXPECT_EQ(tiledColumns(4, 0, 12), (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}));
    EXPECT_EQ(tiledColumns(4, -1, 8), (std::vector<int>{0, 0, 1, 2, 3, 3, 2, 1}));
    EXPECT_EQ(tiledColumns(4, 7, 8), tiledColumns(4, -1, 8));
    EXPECT_EQ(tiledColumns(4, -8, 12), tiledColumns(4, 0, 12));  // -2sw normalises to 0
    EXPECT_EQ(tiledColumns(4, 8, 12), tiledColumns(4, 0, 12));
    EXPECT_EQ(tiledColumns(4, -9, 8), tiledColumns(4, 7, 8));
    EXPECT_EQ(tiledColumns(4, 21, 5), (std::vector<int>{2, 1, 0, 0, 1}));
}

TEST(TileMirrored, RowsMirrorToo) {
    Image32 src(2, 3, 0);
    // The tens digit holds the row and the units digit the column, so one value checks both
    // directions.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) src.row(y)[x] = static_cast<std::uint32_t>(y * 10 + x);
    Image32 dst(3, 7, 0);
    tileMirrored(dst, src, 1, 2);
    const int rows[7] = {2, 2, 1, 0, 0, 1, 2};  // 2, 3->2, 4->1, 5->0, 6->0, 7->1, 8->2
    const int cols[3] = {1, 1, 0};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst.row(y)[x], static_cast<std::uint32_t>(rows[y] * 10 + cols[x]));
}

}  // namespace
