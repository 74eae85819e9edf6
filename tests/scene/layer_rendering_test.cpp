/*
 * Renders layers onto small canvases and compares pixels and generator states with values worked
 * out by hand. A render places instances from stored or newly drawn phases, turns them into a
 * source block C and, where a modifier displaces, a destination block D, then applies the
 * modifiers in slot order. Some tests call the block, bit and colour table functions directly;
 * others go through render to see which path the set of modifiers selects. Generator states matter
 * as much as pixels, because an extra draw would change the values that follow.
 */
#include "scene/layer_rendering.h"

#include <gtest/gtest.h>

#include <memory>

#include "image/image32.h"
#include "image/image_geometry.h"
#include "scene/layer_modifier.h"
#include "scene/scene_layer.h"
#include "scene_fixture.h"

namespace {

// A layer bound by hand to a source picture, a canvas and two scratch images of one size.
struct BoundLayer {
    // The images are owned here and the layer merely borrows them. The layer is declared last, so
    // it is destroyed before the images it points to.
    std::unique_ptr<Image32> source;
    std::unique_ptr<Image32> canvas;
    std::unique_ptr<Image32> scratchA;
    std::unique_ptr<Image32> scratchB;
    SceneLayer layer;

    BoundLayer(int w, int h)
        : source(scenetest::makePicture(w, h, 5)),
          canvas(scenetest::makePicture(w, h, 6)),
          scratchA(new Image32(w, h, 0)),
          scratchB(new Image32(w, h, 0)) {
        layer.source = source.get();
        layer.target = canvas.get();
        layer.scratchA = scratchA.get();
        layer.scratchB = scratchB.get();
        // Region bounds are inclusive, hence w - 1 and h - 1.
        layer.setRegion(0, 0, w - 1, h - 1);
        // The first number seeds the phases and the second the steps. Later tests compare against
        // 1, 3 and 7 to see whether a generator has moved.
        layer.trackX.reseed(1, 3);
        layer.trackY.reseed(5, 7);
    }
};

bool sameImage(const Image32& a, const Image32& b) {
    // The sizes must match first, because the loop takes its pixel count from a and indexes b with
    // it.
    if (a.width != b.width || a.height != b.height) return false;
    for (std::int64_t i = 0; i < a.pixelCount(); ++i)
        if (a.pixels[i] != b.pixels[i]) return false;
    return true;
}

TEST(LayerRendering, NoModifiersStillAppliesTheTint) {
    BoundLayer b(40, 30);
    b.layer.setRegion(5, 4, 20, 12);
    // Weights of 1.0 pass the source through unchanged, so the region can be compared with it
    // exactly.
    b.layer.tint.setWeights(1.0, 1.0, 1.0);
    const Image32 before(*b.canvas);
    b.layer.render(true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x <= 20 && y >= 4 && y <= 12;
            ASSERT_EQ(b.canvas->row(y)[x], inside ? b.source->row(y)[x] : before.row(y)[x]);
        }
    // Nothing was drawn from the generators.
    EXPECT_EQ(b.layer.trackX.phaseRng, 1u);
}

// The destination D is passed before C. The two 3 x 2 blocks do not overlap, so the exchange loses
// no pixels and repeating it undoes it.
TEST(LayerRendering, SwapWithCanvasExchangesTwoBlocksAndASecondSwapRestores) {
    BoundLayer b(16, 8);
    Image32& canvas = *b.canvas;
    const Image32 before(canvas);
    BlockModifier m;
    m.readCanvas = 1;
    m.swap = 1;
    const BlockRect c{1, 1, 3, 2};
    const BlockRect d{8, 4, 10, 5};
    applyBlockModifier(m, d, c, canvas, *b.source, b.scratchA.get(), b.scratchB.get());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(canvas.row(4 + y)[8 + x], before.row(1 + y)[1 + x]);
            EXPECT_EQ(canvas.row(1 + y)[1 + x], before.row(4 + y)[8 + x]);
        }
    applyBlockModifier(m, d, c, canvas, *b.source, b.scratchA.get(), b.scratchB.get());
    EXPECT_TRUE(sameImage(canvas, before));
}

// With readCanvas at 0 the pixels moved to D come from the source image at C's coordinates. The
// swap still writes D's old canvas pixels to C on the canvas, so what the canvas held at C is
// overwritten without being saved.
TEST(LayerRendering, WithoutCanvasReadTheDestinationGetsTheSourceBlock) {
    BoundLayer b(16, 8);
    Image32& canvas = *b.canvas;
    const Image32 before(canvas);
    BlockModifier m;
    m.swap = 1;
    const BlockRect c{0, 0, 1, 0};
    const BlockRect d{5, 3, 6, 3};
    applyBlockModifier(m, d, c, canvas, *b.source, b.scratchA.get(), b.scratchB.get());
    EXPECT_EQ(canvas.row(3)[5], b.source->row(0)[0]);
    EXPECT_EQ(canvas.row(3)[6], b.source->row(0)[1]);
    EXPECT_EQ(canvas.row(0)[0], before.row(3)[5]);  // the saved destination comes back to C
    EXPECT_EQ(canvas.row(0)[1], before.row(3)[6]);

    // Mode 1 without swap: half blend of the source block onto D only.
    Image32 second(before);
    // Without swap nothing has to be saved, so both scratch images may be null.
    BlockModifier half;
    half.mixMode = 1;
    applyBlockModifier(half, d, c, second, *b.source, nullptr, nullptr);
    EXPECT_EQ(second.row(3)[5], blendHalfPixel(before.row(3)[5], b.source->row(0)[0]));
    EXPECT_EQ(second.row(0)[0], before.row(0)[0]);
}

TEST(LayerRendering, OverlappingSwapReadsWhatThePreviousMoveLeft) {
    Image32 canvas(6, 1, 0);
    for (int x = 0; x < 6; ++x) canvas.pixels[x] = static_cast<std::uint32_t>(x + 1);
    Image32 scratchA(6, 1, 0), scratchB(6, 1, 0);
    BlockModifier m;
    m.readCanvas = 1;
    m.swap = 1;
    // C = 0..2, D = 1..3: save D (2,3,4); C's snapshot (1,2,3) onto D; saved D onto C.
    applyBlockModifier(m, BlockRect{1, 0, 3, 0}, BlockRect{0, 0, 2, 0}, canvas, canvas, &scratchA, &scratchB);
    // The canvas goes from 1,2,3,4,5,6 to 1,1,2,3,5,6 after the move onto D, then to 2,3,4,3,5,6
    // after the saved pixels land on C. Where the blocks overlap, at x = 1 and 2, the last write
    // wins, so this swap is no true exchange and repeating it would not restore the row.
    const std::uint32_t expected[6] = {2, 3, 4, 3, 5, 6};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(canvas.pixels[x], expected[x]) << x;
}

TEST(LayerRendering, TableMixUsesKeepAndTakeTables) {
    BlockModifier m;
    m.mixMode = 2;
    // The weights come in keep, take pairs for red, green and blue. Keep scales the pixel already
    // at D, which is 0 here, and take scales the source pixel at C.
    m.mixTables.build(0.5, 0.5, 1.0, 0.0, 0.0, 2.0);
    Image32 canvas(2, 1, 0), source(2, 1, 0);
    // This pixel lies at C on the canvas and must not affect the result, since readCanvas is 0.
    canvas.pixels[0] = 0x00C86432u;  // 200, 100, 50
    source.pixels[0] = 0x00644B96u;  // 100, 75, 150
    applyBlockModifier(m, BlockRect{1, 0, 1, 0}, BlockRect{0, 0, 0, 0}, canvas, source, nullptr, nullptr);
    // Red is computed with scaleToLevel rather than written as 50, because the tables hold rounded
    // levels. Green keeps 0 and takes nothing of 75, so it stays 0.
    const std::uint32_t r = static_cast<std::uint32_t>(scaleToLevel(0 * 0.5) + scaleToLevel(100 * 0.5));
    const std::uint32_t b = 255;  // 0 + scaleToLevel(300) clamped
    EXPECT_EQ(canvas.pixels[1], (r << 16) | (0u << 8) | b);

    // mixRow directly, with sums outside 0..255 clamped.
    const std::int32_t low[256] = {};
    std::int32_t high[256];
    for (int i = 0; i < 256; ++i) high[i] = 300;
    std::int32_t negative[256];
    for (int i = 0; i < 256; ++i) negative[i] = -5;
    std::uint32_t row[1] = {0x00102030u};
    const std::uint32_t src[1] = {0x00405060u};
    // The keep tables give 300 for red, 0 for green and -5 for blue, and the take tables add 0.
    // Clamping to 255, 0 and 0 must come before packing, or a sum outside a byte would spill into
    // the neighbouring channels.
    mixRow(row, ChannelTriple{high, low, negative}, src, ChannelTriple{low, low, low}, 1);
    EXPECT_EQ(row[0], 0x00FF0000u);
}

TEST(LayerRendering, BitOperations) {
    struct Case {
        int op;
        std::uint32_t expected;
    };
    const std::uint32_t s = 0x00A5C3F0u;
    const std::uint32_t mask = 0x00FF0F00u;
    const std::uint32_t bits = 0x00000011u;
    // With these operands the results are A50300 for and, FFCFF0 for or, 5ACCF0 for exclusive or,
    // and A50311 for op 4, which adds bits after masking. Ops 3 and 9 ignore the pixel read and
    // store the mask itself.
    const Case cases[] = {{0, s & mask},          {1, s | mask}, {2, s ^ mask},
                          {4, (s & mask) | bits}, {3, mask},     {9, mask}};
    for (const Case& c : cases) {
        BitModifier m;
        m.op = c.op;
        m.mask = mask;
        m.bits = bits;
        // The target starts with a value that none of the operations yields, so the rows above and
        // below the rectangle show any write outside it.
        Image32 read(3, 3, s), target(3, 3, 0x111111u);
        applyBitModifier(m, target, read, BlockRect{1, 1, 2, 1});
        EXPECT_EQ(target.row(1)[1], c.expected) << c.op;
        EXPECT_EQ(target.row(1)[2], c.expected) << c.op;
        EXPECT_EQ(target.row(0)[1], 0x111111u);
        EXPECT_EQ(target.row(2)[2], 0x111111u);
    }
}

// The canvas is passed as both target and input, so a later rectangle reads what an earlier one
// wrote. Pixel 3 lies in the first two rectangles and ends at 102, pixel 4 lies in all three and
// ends at 103, and pixel 9 lies in the last alone and ends at 101.
TEST(LayerRendering, CanvasReadingColourTableCompoundsOnOverlaps) {
    LutModifier lut;
    lut.readCanvas = 1;
    lut.buildLinear(-0.5, 1.015, -0.5, 1.015, -0.5, 1.015);
    Image32 canvas(10, 1, 0x00646464u);  // 100 everywhere
    applyLutRect(lut, canvas, canvas, BlockRect{0, 0, 5, 0});
    applyLutRect(lut, canvas, canvas, BlockRect{2, 0, 7, 0});
    applyLutRect(lut, canvas, canvas, BlockRect{4, 0, 9, 0});
    // 100 -> 101 -> 102 -> 103 where all three meet.
    EXPECT_EQ(canvas.pixels[0], 0x00656565u);
    EXPECT_EQ(canvas.pixels[3], 0x00666666u);
    EXPECT_EQ(canvas.pixels[4], 0x00676767u);
    EXPECT_EQ(canvas.pixels[9], 0x00656565u);
}

// An in-place colour table has no destination block, so the step generators keep their seeds and
// the step array is not grown, although the step ranges are wide. Phases are still drawn to place
// the blocks.
TEST(LayerRendering, ColourTableOnlyLayerNeverDrawsSteps) {
    BoundLayer b(60, 40);
    b.layer.density = 1.0;
    b.layer.trackX.size = 4;
    b.layer.trackY.size = 3;
    b.layer.trackX.stepMin = -5;
    b.layer.trackX.stepMax = 5;
    b.layer.trackY.stepMin = -5;
    b.layer.trackY.stepMax = 5;
    b.layer.setModifier(new LutModifier, 0);
    b.layer.render(true);
    EXPECT_EQ(b.layer.trackX.stepRng, 3u);
    EXPECT_EQ(b.layer.trackY.stepRng, 7u);
    EXPECT_NE(b.layer.trackX.phaseRng, 1u);
    EXPECT_EQ(b.layer.trackX.steps.count(), 1);
}

// Two instances placed by hand (render without redraw keeps stored phases and steps):
// instance 0 at C = (3..4, 2) with D = (8..9, 2); instance 1 at C = (9..10, 5) whose D would
// start at x = 24, beyond the region.
void placeTwoInstances(SceneLayer& layer) {
    layer.setRegion(0, 0, 19, 9);
    layer.trackX.size = 2;
    layer.density = 0.02;  // 21 x 10 spans x 0.02 / 2 = 2.1 -> 2 instances
    for (AxisTrack* t : {&layer.trackX, &layer.trackY}) {
        // The arrays must already hold two entries, because a render that has to grow them redraws
        // even without the flag and would overwrite the values placed below.
        AxisTrack::resizeTo(t->phases, 2);
        AxisTrack::resizeTo(t->steps, 2);
    }
    // With size 2 the X span starts at -1, so phase 4 puts the block at 3 and phase 10 puts it at
    // 9. On Y the span starts at 0 and the phases are the rows themselves.
    layer.trackX.phases[0] = 4.0f;
    layer.trackX.phases[1] = 10.0f;
    layer.trackY.phases[0] = 2.0f;
    layer.trackY.phases[1] = 5.0f;
    layer.trackX.steps[0] = 5;
    layer.trackX.steps[1] = 15;
}

// The block move runs before the colour table, so D receives C's original pixels and C is blacked
// out afterwards. In the opposite order D would turn black as well.
TEST(LayerRendering, BlockPlusColourTableUsesTheMixedKind) {
    BoundLayer b(20, 10);
    placeTwoInstances(b.layer);
    // The layer takes ownership of a modifier passed to setModifier, so the tests do not delete
    // it.
    auto* block = new BlockModifier;
    block->readCanvas = 1;
    b.layer.setModifier(block, 0);
    auto* lut = new LutModifier;  // zero tables: blacks out what it covers
    lut->readCanvas = 1;
    b.layer.setModifier(lut, 1);
    const Image32 before(*b.canvas);
    b.layer.render(false);
    ASSERT_EQ(b.layer.instanceCount(), 2);
    EXPECT_EQ(b.canvas->row(2)[8], before.row(2)[3]);
    EXPECT_EQ(b.canvas->row(2)[9], before.row(2)[4]);
    EXPECT_EQ(b.canvas->row(2)[3], 0u);
    EXPECT_EQ(b.canvas->row(2)[4], 0u);
    // Instance 1's D does not fit, so its colour table is skipped too.
    EXPECT_EQ(b.canvas->row(5)[9], before.row(5)[9]);
    EXPECT_EQ(b.canvas->row(5)[10], before.row(5)[10]);
    int changed = 0;
    for (std::int64_t i = 0; i < before.pixelCount(); ++i) changed += b.canvas->pixels[i] != before.pixels[i];
    // Two pixels at D and two at C make up the whole change.
    EXPECT_EQ(changed, 4);

    // The colour table alone takes the in-place kind: both blocks, no displacement.
    BoundLayer c(20, 10);
    placeTwoInstances(c.layer);
    // With no displacing modifier the step of 15 plays no part, so instance 1 is drawn here
    // although it was dropped above.
    auto* alone = new LutModifier;
    alone->readCanvas = 1;
    c.layer.setModifier(alone, 0);
    c.layer.render(false);
    EXPECT_EQ(c.canvas->row(2)[3], 0u);
    EXPECT_EQ(c.canvas->row(5)[10], 0u);
    EXPECT_NE(c.canvas->row(2)[8], 0u);
}

TEST(LayerRendering, SingleBlockModifierUsesTheBlockKind) {
    BoundLayer b(20, 10);
    placeTwoInstances(b.layer);
    auto* block = new BlockModifier;
    block->readCanvas = 1;
    block->swap = 1;
    b.layer.setModifier(block, 0);
    const Image32 before(*b.canvas);
    b.layer.render(false);
    EXPECT_EQ(b.canvas->row(2)[8], before.row(2)[3]);
    EXPECT_EQ(b.canvas->row(2)[3], before.row(2)[8]);
    EXPECT_EQ(b.canvas->row(5)[9], before.row(5)[9]);
}

// C is clipped to the region before it is shifted. A block starting at -1 becomes 0..0 and lands
// on x = 10, just outside, whereas shifting the unclipped start by 10 would have reached x = 9.
// The displaced colour table and the block move both depend on D, so neither writes a pixel.
TEST(LayerRendering, DisplacedBlockOutsideTheRegionDrawsNothing) {
    BoundLayer b(30, 10);
    b.layer.setRegion(0, 0, 9, 9);
    b.layer.density = 2.0;
    b.layer.trackX.size = 2;
    b.layer.trackX.stepMin = 10;  // every D starts beyond x = 9
    b.layer.trackX.stepMax = 12;
    auto* lut = new LutModifier;
    lut->type = lutDisplaced;
    b.layer.setModifier(lut, 0);
    b.layer.setModifier(new BlockModifier, 1);
    const Image32 before(*b.canvas);
    b.layer.render(true);
    EXPECT_TRUE(sameImage(*b.canvas, before));
    EXPECT_NE(b.layer.trackX.stepRng, 3u);  // the steps were drawn all the same
}

// A render without the flag must leave the phases, steps and generator states as they were, so the
// same picture of blocks can be drawn again.
TEST(LayerRendering, RedrawFlagDecidesWhetherRandomValuesAreDrawn) {
    BoundLayer b(40, 40);
    b.layer.density = 1.0;
    b.layer.trackX.size = 4;
    b.layer.trackY.size = 4;
    b.layer.trackX.stepMin = -2;
    b.layer.trackX.stepMax = 2;
    b.layer.setModifier(new BlockModifier, 0);
    b.layer.render(true);
    const std::uint32_t phaseState = b.layer.trackX.phaseRng;
    const std::uint32_t stepState = b.layer.trackX.stepRng;
    const float phase0 = b.layer.trackX.phases[0];
    b.layer.render(false);
    EXPECT_EQ(b.layer.trackX.phaseRng, phaseState);
    EXPECT_EQ(b.layer.trackX.stepRng, stepState);
    EXPECT_EQ(b.layer.trackX.phases[0], phase0);
    b.layer.render(true);
    EXPECT_NE(b.layer.trackX.phaseRng, phaseState);
    EXPECT_NE(b.layer.trackX.phases[0], phase0);

    // Growing the instance count redraws even without the flag, and arrays never shrink.
    const int before = b.layer.trackX.phases.count();
    // The spans are 43 x 43 and a block covers 16 pixels, so the instance count grows from 115 to
    // 231 and the stored arrays are too short.
    b.layer.density = 2.0;
    const std::uint32_t grownFrom = b.layer.trackX.phaseRng;
    b.layer.render(false);
    EXPECT_NE(b.layer.trackX.phaseRng, grownFrom);
    EXPECT_GT(b.layer.trackX.phases.count(), before);
    // The count falls to 57, but the arrays keep their length and the extra entries are simply not
    // used.
    b.layer.density = 0.5;
    const int grown = b.layer.trackX.phases.count();
    b.layer.render(false);
    EXPECT_EQ(b.layer.trackX.phases.count(), grown);
}

}  // namespace
