// Frame composition end to end: the converted picture, the captions, stretch versus centring
// (on a display smaller than the picture too), lost surfaces, a display held elsewhere and the
// digit mosaic.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <vector>

#include "image/image32.h"
#include "platform/win32.h"
#include "present/canvas_conversion.h"
#include "present/offscreen_surface.h"
#include "scene/scene_driver.h"
#include "shared/player_state.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::CapturedFrame;
using portable::DisplayMode;
using portable::HeadlessFault;
using portable::PixelLayout;
using testing_support::orangePixel;
using testing_support::ProgramRun;

// The rectangles the two captions occupy on the display, from their surfaces' own sizes.
struct CaptionBoxes {
    // Right and bottom edges are exclusive, as usual for a RECT: a box with left 12 and a caption
    // 100 pixels wide has right 112.
    RECT site;
    RECT title;
};

// Reads the display size and the caption surfaces as they stand at the call, so the tests call it
// from inside onFrame, where these values belong to the frame being looked at. Both boxes keep 12
// pixels to the display's edges: at 800 x 600 both bottoms are 588, the site box starts at 12 and
// the title box ends at 788.
CaptionBoxes captionBoxes() {
    const int w = playerState.displayWidth, h = playerState.displayHeight;
    const int sw = static_cast<int>(playerState.siteCaption->desc.dwWidth);
    const int sh = static_cast<int>(playerState.siteCaption->desc.dwHeight);
    const int tw = static_cast<int>(playerState.titleCaption->desc.dwWidth);
    const int th = static_cast<int>(playerState.titleCaption->desc.dwHeight);
    return {RECT{12, h - 12 - sh, 12 + sw, h - 12}, RECT{w - 12 - tw, h - 12 - th, w - 12, h - 12}};
}

// Half-open test, so a box of width sw holds exactly sw columns and an empty box holds no pixel.
bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Compares the frame with the canvas placed at (ox, oy), outside the caption boxes, wherever the
// placed canvas falls on the frame.
int mismatchesWithCanvas(const CapturedFrame& f, int ox, int oy, const CaptionBoxes& boxes) {
    // The canvas is read live, so the comparison only means something while the frame drawn from
    // it is being delivered, not after the run.
    const Image32& canvas = *SceneDriver::canvas;
    int mismatches = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            // Negative offsets are allowed. With ox = -40 on a frame 640 wide, canvas columns 0 to
            // 39 are skipped, column 40 lands on frame column 0 and column 679 on frame column
            // 639.
            if (ox + x < 0 || oy + y < 0 || ox + x >= f.width || oy + y >= f.height) continue;
            if (inside(boxes.site, ox + x, oy + y) || inside(boxes.title, ox + x, oy + y)) continue;
            // Captured pixels carry 24 bits of colour, so the canvas pixel's top byte is masked
            // off before comparing.
            if (f.pixel(ox + x, oy + y) != (canvas.row(y)[x] & 0xFFFFFF)) ++mismatches;
        }
    // Zero also comes back when no canvas pixel falls on the frame, so zero alone does not prove
    // that the picture is shown.
    return mismatches;
}

// Counts over one whole frame. Each orange pixel goes into exactly one of the first three
// counters. Of the other pixels only those inside a caption box are looked at, and one that is
// neither black nor equal to the canvas is counted nowhere.
struct CaptionCheck {
    int orangeInSite = 0, orangeInTitle = 0, orangeElsewhere = 0;
    int pictureShowsThrough = 0;  // non-orange caption-box pixels equal to the canvas
    int keyNotApplied = 0;        // black caption-box pixels where the canvas is not black
};

// The offset says where the canvas's top-left corner lies on the frame, as in
// mismatchesWithCanvas. Only the last two counters depend on it; the orange counts are the same
// for any offset.
CaptionCheck checkCaptions(const CapturedFrame& f, int ox, int oy) {
    const CaptionBoxes boxes = captionBoxes();
    const Image32& canvas = *SceneDriver::canvas;
    CaptionCheck c;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const std::uint32_t p = f.pixel(x, y);
            const bool inSite = inside(boxes.site, x, y), inTitle = inside(boxes.title, x, y);
            // Orange is recognised by exact value, so orangeElsewhere can only be zero if the
            // picture itself has no pixel of that colour outside the boxes.
            if (p == orangePixel) {
                if (inSite) ++c.orangeInSite;
                else if (inTitle) ++c.orangeInTitle;
                else ++c.orangeElsewhere;
                continue;
            }
            if (!inSite && !inTitle) continue;
            // Goes back from the frame to the canvas. With the offset (40, 30), frame pixel (12,
            // 580) gives canvas position (-28, 550), which lies off the canvas.
            const int cx = x - ox, cy = y - oy;
            const bool onCanvas = cx >= 0 && cy >= 0 && cx < canvas.width && cy < canvas.height;
            // Off the canvas the ground is taken as black. A black pixel there counts as showing
            // through and never as a missing colour key, which is what a caption reaching into the
            // border of a centred picture needs.
            const std::uint32_t under = onCanvas ? (canvas.row(cy)[cx] & 0xFFFFFF) : 0;
            if (p == under) ++c.pictureShowsThrough;
            if (p == 0 && under != 0) ++c.keyNotApplied;
        }
    return c;
}

TEST(FrameComposition, TheWindowShowsTheCanvasAtTheOriginWithBothCaptions) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 200));
    int frames = 0;
    run.onFrame = [&](const CapturedFrame& f) {
        // Only the fifth frame is examined, but each one is counted, so the check on frames after
        // the run proves that the examination took place.
        if (++frames != 5) return;
        // A failed ASSERT inside the lambda leaves only this callback; the program run goes on to
        // its end.
        ASSERT_EQ(f.width, 720);
        ASSERT_EQ(f.height, 540);
        EXPECT_EQ(mismatchesWithCanvas(f, 0, 0, captionBoxes()), 0);
        const CaptionCheck c = checkCaptions(f, 0, 0);
        EXPECT_GT(c.orangeInSite, 20);
        EXPECT_GT(c.orangeInTitle, 20);
        EXPECT_EQ(c.orangeElsewhere, 0);
        EXPECT_GT(c.pictureShowsThrough, 200);  // black is keyed out around the letters
        EXPECT_EQ(c.keyNotApplied, 0);
    };
    EXPECT_EQ(run.run(), 0);
    EXPECT_GE(frames, 5);
}

TEST(FrameComposition, CentredAt800x600TheWorkSurfaceSitsAt40x30OnBlack) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400));
    // With the desktop's own mode refused the program settles on 800 x 600, where centring a 720 x
    // 540 picture gives (800 - 720) / 2 = 40 and (600 - 540) / 2 = 30.
    run.fault(0, HeadlessFault::refuseMode(DisplayMode{1024, 768, PixelLayout::Xrgb8888, 60}));
    run.key(100, 'T');  // clear stretching, then full screen
    bool checked = false;
    run.onFrame = [&](const CapturedFrame& f) {
        // Takes one full-screen frame at least 100 ms after the key, so that frames from the
        // switch itself are not judged.
        if (checked || !f.fullScreen || f.timeMs < 200) return;
        checked = true;
        ASSERT_EQ(f.width, 800);
        ASSERT_EQ(f.height, 600);
        const CaptionBoxes boxes = captionBoxes();
        EXPECT_EQ(mismatchesWithCanvas(f, 40, 30, boxes), 0);
        int nonBlackBorder = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                // The picture covers columns 40 to 759 and rows 30 to 569; the rest must be black.
                const bool border = x < 40 || x >= 760 || y < 30 || y >= 570;
                // The caption boxes end at row 588 and so reach into the bottom border, and the
                // site box starts left of the picture at column 12. Without this exclusion their
                // letters would count as border faults.
                if (border && !inside(boxes.site, x, y) && !inside(boxes.title, x, y) && f.pixel(x, y) != 0)
                    ++nonBlackBorder;
            }
        EXPECT_EQ(nonBlackBorder, 0);
        // The captions keep 12 pixels to the display's edges, not the picture's.
        EXPECT_EQ(boxes.site.left, 12);
        EXPECT_EQ(boxes.site.bottom, 600 - 12);
        EXPECT_EQ(boxes.title.right, 800 - 12);
        const CaptionCheck c = checkCaptions(f, 40, 30);
        EXPECT_GT(c.orangeInSite, 20);
        EXPECT_GT(c.orangeInTitle, 20);
        EXPECT_EQ(c.orangeElsewhere, 0);
    };
    EXPECT_EQ(run.run(), 0);
    // Without this the test would pass if no full-screen frame ever arrived, since all the pixel
    // checks sit in the callback.
    EXPECT_TRUE(checked);
    EXPECT_EQ(playerState.stretchToDisplay, 0);
}

// A display smaller than the picture shows its middle: the work surface starts at (-40, -30) and
// what falls off the display is left out; the captions keep to the display's own edges.
TEST(FrameComposition, CentredOnASmallerDisplayTheMiddleOfThePictureFillsIt) {
    ProgramRun run(testing_support::desktopConfig(640, 480, PixelLayout::Xrgb8888, 400));
    run.key(100, 'T');
    int checked = 0;
    run.onFrame = [&](const CapturedFrame& f) {
        // Three frames are checked rather than one, so the placement has to hold from frame to
        // frame.
        if (!f.fullScreen || f.timeMs < 200 || checked >= 3) return;
        ++checked;
        ASSERT_EQ(f.width, 640);
        ASSERT_EQ(f.height, 480);
        const CaptionBoxes boxes = captionBoxes();
        // Compares the part that fits: canvas columns 40 to 679 and rows 30 to 509, apart from
        // what lies under the captions.
        EXPECT_EQ(mismatchesWithCanvas(f, -40, -30, boxes), 0) << f.timeMs;
        EXPECT_EQ(boxes.site.left, 12);
        EXPECT_EQ(boxes.site.bottom, 480 - 12);
        EXPECT_EQ(boxes.title.right, 640 - 12);
        const CaptionCheck c = checkCaptions(f, -40, -30);
        EXPECT_GT(c.orangeInSite, 20);
        EXPECT_GT(c.orangeInTitle, 20);
        EXPECT_EQ(c.orangeElsewhere, 0);
    };
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(checked, 3);
    EXPECT_TRUE(run.host.boxes().empty());
}

TEST(FrameComposition, StretchedAt800x600ThePictureCoversTheWholeDisplay) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400));
    run.fault(0, HeadlessFault::refuseMode(DisplayMode{1024, 768, PixelLayout::Xrgb8888, 60}));
    run.key(100, 'S');
    bool checked = false;
    run.onFrame = [&](const CapturedFrame& f) {
        if (checked || !f.fullScreen || f.timeMs < 200) return;
        checked = true;
        ASSERT_EQ(f.width, 800);
        int nonBlackBorder = 0;
        // These are the 30 rows that stay black when the picture is centred. More than half of
        // their 24000 pixels being coloured shows that the picture now reaches the top edge.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 800; ++x)
                if (f.pixel(x, y) != 0) ++nonBlackBorder;
        EXPECT_GT(nonBlackBorder, 800 * 30 / 2);
        // The scaled picture differs from the canvas placed unscaled at the centre.
        EXPECT_GT(mismatchesWithCanvas(f, 40, 30, captionBoxes()), 1000);
        // Only the orange counts are used here, and they do not depend on the offset, so it does
        // not matter that the scaled picture does not sit at (40, 30). Exact orange in both boxes
        // shows that the captions are not blended by the scaling.
        const CaptionCheck c = checkCaptions(f, 40, 30);
        EXPECT_GT(c.orangeInSite, 20);
        EXPECT_GT(c.orangeInTitle, 20);
    };
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(playerState.stretchToDisplay, 1);
}

TEST(FrameComposition, LostSurfacesAreRestoredWithTheirCaptionsRedrawn) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400));
    run.fault(100, HeadlessFault::loseSurfaces());
    int checkedAfter = 0;
    DWORD lastBefore = 0;
    run.onFrame = [&](const CapturedFrame& f) {
        // Remembers a frame from before the loss, so that the test can tell that the surfaces had
        // been in use when they were lost.
        if (f.timeMs < 100) {
            lastBefore = f.timeMs;
            return;
        }
        // Leaves 50 ms after the loss for restoring, then checks three frames in a row.
        if (f.timeMs < 150 || checkedAfter >= 3) return;
        ++checkedAfter;
        EXPECT_EQ(mismatchesWithCanvas(f, 0, 0, captionBoxes()), 0) << f.timeMs;
        const CaptionCheck c = checkCaptions(f, 0, 0);
        EXPECT_GT(c.orangeInSite, 20) << f.timeMs;
        EXPECT_GT(c.orangeInTitle, 20) << f.timeMs;
        // Redrawn letters are not enough: the black around them must still be keyed out, or the
        // captions would appear as black boxes on the picture.
        EXPECT_EQ(c.keyNotApplied, 0) << f.timeMs;
    };
    EXPECT_EQ(run.run(), 0);
    EXPECT_GT(lastBefore, 0u);
    EXPECT_EQ(checkedAfter, 3);
    EXPECT_TRUE(run.host.boxes().empty());
}

TEST(FrameComposition, ADisplayHeldElsewhereIsWaitedForAndThenUsedAgain) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 700));
    run.fault(100, HeadlessFault::holdDisplay(300));
    std::vector<DWORD> times;
    run.onFrame = [&](const CapturedFrame& f) { times.push_back(f.timeMs); };
    EXPECT_EQ(run.run(), 0);
    int during = 0, after = 0;
    for (DWORD t : times) {
        // The display is held from 100 to 400 ms. The margins of 15 ms at the start and 5 ms at
        // the end keep frames right at the edges from being counted as presented during the hold.
        if (t > 115 && t < 395) ++during;
        // Frames have to come again by themselves between 420 ms and the end at 700 ms.
        if (t > 420) ++after;
    }
    EXPECT_EQ(during, 0);
    EXPECT_GT(after, 10);
    EXPECT_TRUE(run.host.boxes().empty());
}

TEST(FrameComposition, ALockWithoutMemorySkipsOneFrameOnly) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 400));
    run.fault(100, HeadlessFault::lockWithoutMemory(1));
    std::vector<DWORD> times;
    run.onFrame = [&](const CapturedFrame& f) { times.push_back(f.timeMs); };
    EXPECT_EQ(run.run(), 0);
    // Counts what is presented from 150 ms on: the failed lock must neither stop the frames nor,
    // as the last check says, put up a message box.
    int after = 0;
    for (DWORD t : times)
        if (t > 150) ++after;
    EXPECT_GT(after, 10);
    EXPECT_TRUE(run.host.boxes().empty());
}

// ---- the digit mosaic

constexpr int cellsAcross = 720 / 8;
// 540 / 16 is 33 with 12 pixel rows left over; that cut-off row of cells is left out, which gives
// 90 x 33 = 2970 whole cells.
constexpr int fullCellRows = 540 / 16;

using CellMask = std::bitset<8 * 16>;

// Both vectors are indexed by row * cellsAcross + column. Within a mask, pixel (x, y) of the cell
// is bit y * 8 + x.
struct MosaicFrame {
    std::vector<CellMask> glyphs;     // text pixels of each cell
    // False where the canvas colour is black: text and ground then look alike and the mask comes
    // out empty whatever digit was drawn.
    std::vector<bool> readable;       // the cell's text colour differs from its background
};

// Style 4: text of the cell's top-left canvas colour on black.
MosaicFrame readStyleFour(const CapturedFrame& f) {
    // Must run inside onFrame for the same frame, because readability is judged from the canvas as
    // it is now. Caption letters in the bottom rows would be read as digit pixels, so the caller
    // has to leave those rows out.
    const Image32& canvas = *SceneDriver::canvas;
    MosaicFrame m;
    m.glyphs.resize(cellsAcross * fullCellRows);
    m.readable.resize(cellsAcross * fullCellRows);
    for (int r = 0; r < fullCellRows; ++r)
        for (int c = 0; c < cellsAcross; ++c) {
            const std::uint32_t p = canvas.row(r * 16)[c * 8] & 0xFFFFFF;
            m.readable[r * cellsAcross + c] = p != 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x) m.glyphs[r * cellsAcross + c][y * 8 + x] = f.pixel(c * 8 + x, r * 16 + y) != 0;
        }
    return m;
}

TEST(DigitMosaic, EachStyleColoursItsCellsFromTheCanvas) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 500));
    // Each press moves on by one style, so styles 1 to 4 follow from 100, 200, 300 and 400 ms.
    for (int i = 0; i < 4; ++i) run.key(100 + 100 * i, 'M');
    // style -> cells checked and cells that broke the style's rule
    std::array<int, 5> checkedCells{}, brokenCells{};
    std::array<bool, 5> seen{};
    run.onFrame = [&](const CapturedFrame& f) {
        const int style = playerState.displayStyle;
        // Looks at each style once, and not in the first 20 ms of any 100 ms step, which is when a
        // key has just been sent. Style 0 is the plain picture and has no cells to check.
        if (style == 0 || seen[style] || f.timeMs % 100 < 20) return;
        seen[style] = true;
        const Image32& canvas = *SceneDriver::canvas;
        const CaptionBoxes boxes = captionBoxes();
        for (int r = 0; r < fullCellRows; ++r)
            for (int c = 0; c < cellsAcross; ++c) {
                const int x0 = c * 8, y0 = r * 16;
                if (y0 + 16 > boxes.site.top) continue;  // keep clear of the captions
                const std::uint32_t p = canvas.row(y0)[x0] & 0xFFFFFF;
                // The second colour comes from halfway down the 16-pixel cell; only style 2 uses
                // it.
                const std::uint32_t q = canvas.row(y0 + 8)[x0] & 0xFFFFFF;
                bool ok = true;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 8; ++x) {
                        const std::uint32_t v = f.pixel(x0 + x, y0 + y);
                        // Style 1 fills the cell with one colour, style 2 mixes two canvas
                        // colours, and styles 3 and 4 both use the cell's colour and black. Only
                        // the set of colours is checked, not which of them forms the digit.
                        switch (style) {
                            case 1: ok = ok && v == p; break;
                            case 2: ok = ok && (v == p || v == q); break;
                            case 3: ok = ok && (v == p || v == 0); break;
                            case 4: ok = ok && (v == 0 || v == p); break;
                        }
                    }
                ++checkedCells[style];
                if (!ok) ++brokenCells[style];
            }
    };
    EXPECT_EQ(run.run(), 0);
    for (int style = 1; style <= 4; ++style) {
        EXPECT_TRUE(seen[style]) << "style " << style;
        // Guards against a pass with hardly any cells compared: at 90 cells a row, more than 2000
        // means at least 23 rows.
        EXPECT_GT(checkedCells[style], 2000) << "style " << style;
        EXPECT_EQ(brokenCells[style], 0) << "style " << style;
    }
}

TEST(DigitMosaic, TheDigitPatternMovesDownOneTextRowPerFrame) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 300));
    // Four presses within 6 ms reach style 4 early, leaving most of the run for the frames to
    // compare.
    for (int i = 0; i < 4; ++i) run.key(50 + 2 * i, 'M');  // style 4
    std::vector<MosaicFrame> frames;
    std::vector<std::uint32_t> seeds;
    run.onFrame = [&](const CapturedFrame& f) {
        // Takes the first three frames in style 4, one after the other; a gap between them would
        // break the one-row step checked below.
        if (playerState.displayStyle != 4 || frames.size() >= 3) return;
        frames.push_back(readStyleFour(f));
        // The seed is stored with its frame so that the step in the seed and the step in the
        // pattern can be checked for the same pair.
        seeds.push_back(mosaicSeed);
    };
    EXPECT_EQ(run.run(), 0);
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t n = 0; n + 1 < frames.size(); ++n) {
        // The seed falls by 16 per frame. The subtraction is unsigned, so the difference is still
        // 16 if the seed wraps below zero.
        EXPECT_EQ(seeds[n] - seeds[n + 1], 16u);
        int compared = 0, moved = 0, unchangedInPlace = 0;
        // r runs from 0 to 29, so the lowest row read is 30; rows 31 and 32 are left out because
        // the captions cover part of them.
        for (int r = 0; r + 1 < fullCellRows - 2; ++r)
            for (int c = 0; c < cellsAcross; ++c) {
                const int above = r * cellsAcross + c, below = (r + 1) * cellsAcross + c;
                // The canvas colour differs from cell to cell, so a digit can only be compared if
                // it was visible both where it was and where it went.
                if (!frames[n].readable[above] || !frames[n + 1].readable[below]) continue;
                ++compared;
                if (frames[n + 1].glyphs[below] == frames[n].glyphs[above]) ++moved;
                // A cell may get the same digit again from the one above it, so some masks stay
                // equal. The test asks only that fewer than half do, which rules out a pattern
                // that stands still.
                if (frames[n + 1].glyphs[above] == frames[n].glyphs[above]) ++unchangedInPlace;
            }
        EXPECT_GT(compared, 2000);
        EXPECT_EQ(moved, compared);
        EXPECT_LT(unchangedInPlace, compared / 2);  // the digits do change in place
    }
}

}  // namespace
