/*
 * Follows a window as it moves over a mirrored picture. Attaching settles the ranges and fills the
 * window; after that steering stores pending shifts, and a step combines them with the drift,
 * moves the offset and reports both the shift and whether the window was refreshed. At the end of
 * its range an axis either wraps or bounces, depending on whether the range covers a full mirror
 * period.
 */
#include "scene/pan_window.h"

#include <gtest/gtest.h>

#include "image/image32.h"

namespace {

// Pixel values encode their own position as y * 1000 + x, so a comparison shows exactly which
// source pixel was copied.
Image32 numbered(int w, int h) {
    Image32 img(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.row(y)[x] = static_cast<std::uint32_t>(y * 1000 + x);
    return img;
}

TEST(PanWindow, PointRangeShowsTheTopLeftAndNeverRefreshes) {
    Image32 picture = numbered(50, 40);
    PanWindow pan;
    pan.width = 30;
    pan.height = 20;
    Image32* window = pan.attach(&picture);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width, 30);
    EXPECT_EQ(window->row(19)[29], picture.row(19)[29]);
    EXPECT_EQ(window->row(0)[0], picture.row(0)[0]);
    pan.steer(0.0, 0.0, 0, 0);
    // The non-zero start values show that step overwrites the shifts instead of adding to them.
    double sx = 9, sy = 9;
    EXPECT_FALSE(pan.step(0.016, sx, sy, false));
    EXPECT_EQ(sx, 0.0);
    EXPECT_EQ(sy, 0.0);
    // Steering at the end of the range still reports the shift.
    pan.steer(0.0, 0.0, 3, -2);
    EXPECT_FALSE(pan.step(0.016, sx, sy, false));
    EXPECT_EQ(sx, 3.0);
    EXPECT_EQ(sy, -2.0);
    // A pending shift is used up by the step that reports it, so it cannot be applied twice.
    EXPECT_EQ(pan.pendingX, 0);
    EXPECT_TRUE(pan.step(0.016, sx, sy, true));  // forced
}

TEST(PanWindow, SmallSourceIsTiledWithMirrors) {
    Image32 picture = numbered(4, 3);
    PanWindow pan;
    pan.width = 9;
    pan.height = 7;
    Image32* window = pan.attach(&picture);
    // Four columns repeat as 0 1 2 3 3 2 1 0 0, with the edge pixel doubled, so x = 4 shows column
    // 3 and x = 8 shows column 0. Three rows run 0 1 2 2 1 0 0 in the same way.
    EXPECT_EQ(window->row(0)[4], picture.row(0)[3]);
    EXPECT_EQ(window->row(0)[8], picture.row(0)[0]);
    EXPECT_EQ(window->row(3)[0], picture.row(2)[0]);
    EXPECT_EQ(window->row(6)[1], picture.row(0)[1]);
}

TEST(PanWindow, WrapCoversAFullMirrorPeriod) {
    Image32 picture = numbered(10, 10);
    PanWindow pan;
    pan.width = 5;
    pan.height = 5;
    pan.minX = -3;
    pan.maxX = 100;  // beyond 2W: held at 2W, and the span covers a full period
    pan.attach(&picture);
    EXPECT_EQ(pan.wrapX, 1);
    // The range is cut to 2W = 20 steps above minX, which gives -3 + 20 = 17.
    EXPECT_EQ(pan.maxX, 17);
    EXPECT_EQ(pan.wrapY, 0);
    EXPECT_EQ(pan.startX, 0);
    EXPECT_DOUBLE_EQ(pan.offsetX, 3.0);  // start 0 relative to minX -3
    // 2W + 1 positions per cycle: an offset of 21 wraps to 0.
    pan.moveBy(18.0, 0.0, false);
    EXPECT_DOUBLE_EQ(pan.offsetX, 0.0);
    pan.moveBy(-1.5, 0.0, false);
    EXPECT_DOUBLE_EQ(pan.offsetX, 19.5);
    // The shown position is the truncated offset plus minX, so 19.5 becomes 19 - 3 = 16.
    EXPECT_EQ(pan.lastX, 19 - 3);
}

TEST(PanWindow, BouncesAtTheRangeEnds) {
    Image32 picture = numbered(20, 20);
    PanWindow pan;
    pan.width = 5;
    pan.height = 5;
    pan.maxX = 6;
    pan.velocityX = 10.0;
    pan.attach(&picture);
    EXPECT_EQ(pan.wrapX, 0);
    // The move would take the offset to -3, so it is held at 0 and the drift direction turns
    // round.
    pan.moveBy(-3.0, 0.0, false);
    EXPECT_DOUBLE_EQ(pan.offsetX, 0.0);
    EXPECT_EQ(pan.directionX, -1);
    double sx = 0, sy = 0;
    // The drift now runs the other way: shift = -(-1 * 10 * 0.25) = +2.5.
    EXPECT_TRUE(pan.step(0.25, sx, sy, false));
    EXPECT_DOUBLE_EQ(sx, 2.5);
    EXPECT_EQ(pan.lastX, 2);
    // From 2.5 this would reach 12.5, so the offset stops at 6 and the direction turns back.
    pan.moveBy(10.0, 0.0, false);
    EXPECT_DOUBLE_EQ(pan.offsetX, 6.0);
    EXPECT_EQ(pan.directionX, 1);
    Image32* window = pan.window;
    EXPECT_EQ(window->row(0)[0], picture.row(0)[6]);
}

TEST(PanWindow, StartAndRangesAreClampedAtAttach) {
    Image32 picture = numbered(10, 8);
    PanWindow pan;
    pan.minY = -50;
    pan.maxY = -60;  // below min: becomes min
    pan.startX = 40;
    pan.attach(&picture);
    // The lower limit is held at minus the picture height, 8, and the upper limit cannot fall
    // below it. Both start values are then pulled into their ranges: X has the single position 0
    // and Y the single position -8.
    EXPECT_EQ(pan.minY, -8);
    EXPECT_EQ(pan.maxY, -8);
    EXPECT_EQ(pan.startX, 0);
    EXPECT_EQ(pan.startY, -8);
    EXPECT_EQ(pan.width, 1);
}

}  // namespace
