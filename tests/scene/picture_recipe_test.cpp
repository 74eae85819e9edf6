/*
 * Composes the full picture recipe and checks what follows from its settings once an input is
 * attached. Attaching gives the layers their seeds and sizes the canvas from the pan window in
 * slot 0; a step then advances the tracks, draws phases and steps, and renders the slots in order.
 * The tests fix the derived spans, counts and seeds, trace one block from its phase to its
 * destination, and compare canvas pixels with the mirrored input. The scene borrows the input, so
 * it is detached before the input is deleted.
 */
#include "scene/picture_recipe.h"

#include <gtest/gtest.h>

#include "image/image32.h"
#include "scene/layer_modifier.h"
#include "scene/pan_window.h"
#include "scene/scene.h"
#include "scene/scene_layer.h"
#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;

class Composition : public SceneFixture {};

TEST_F(Composition, RecipeLayersAndDerivedCounts) {
    Scene scene;
    composePicture(scene);
    // The input is larger than 720 x 540 in both directions, so the canvas size must come from the
    // pan window and not from the input.
    Image32* input = scenetest::makePicture(745, 550, 3);
    scene.attach(input, 0, 1);
    ASSERT_NE(scene.canvas, nullptr);
    EXPECT_EQ(scene.canvas->width, 720);
    EXPECT_EQ(scene.canvas->height, 540);
    for (int slot = 4; slot < Scene::layerSlots; ++slot) EXPECT_EQ(scene.layers[slot], nullptr);

    struct Derived {
        int firstX, spanX, firstY, spanY, instances;
    };
    // A span starts size - 1 before its region and is longer by the same amount. The layer in slot
    // 2 has blocks of 8 x 4 in rows 0..327, which gives -7 and 727 across, -3 and 331 down, and
    // 727 * 331 * 2.0 / 32 = 15039 instances.
    const Derived expected[4] = {{0, 720, 0, 540, 0},
                                 {-1, 721, 333, 207, 37311},
                                 {-7, 727, -3, 331, 15039},
                                 {-29, 749, -5, 332, 6907}};
    for (int slot = 0; slot < 4; ++slot) {
        SceneLayer* layer = scene.layers[slot];
        ASSERT_NE(layer, nullptr);
        // The count is worked out from the spans, so it is taken before first and span are read.
        const int count = layer->instanceCount();
        EXPECT_EQ(layer->trackX.first, expected[slot].firstX) << slot;
        EXPECT_EQ(layer->trackX.span, expected[slot].spanX) << slot;
        EXPECT_EQ(layer->trackY.first, expected[slot].firstY) << slot;
        EXPECT_EQ(layer->trackY.span, expected[slot].spanY) << slot;
        // The first layer has no modifiers to place, so its count is not compared.
        if (slot > 0) {
            EXPECT_EQ(count, expected[slot].instances) << slot;
        }
        // Seeds: slot s starts its generators at 8s, 8s + 2, 8s + 4, 8s + 6.
        EXPECT_EQ(layer->trackX.phaseSeed, 8u * slot);
        EXPECT_EQ(layer->trackX.stepSeed, 8u * slot + 2);
        EXPECT_EQ(layer->trackY.phaseSeed, 8u * slot + 4);
        EXPECT_EQ(layer->trackY.stepSeed, 8u * slot + 6);
    }
    EXPECT_EQ(scene.layers[0]->countModifiers(), 0);
    ASSERT_NE(scene.layers[0]->pan, nullptr);
    EXPECT_EQ(scene.layers[0]->tint.weightRed, 1.0);
    // Slot 1 moves pixels from the source image and swaps the old ones back, while slot 2 below
    // reads the canvas itself and blends by half. The casts depend on both layers holding a
    // BlockModifier in their first slot.
    const auto& lower = *static_cast<BlockModifier*>(scene.layers[1]->modifiers[0]);
    EXPECT_EQ(lower.type, blockMove);
    EXPECT_EQ(lower.readCanvas, 0);
    EXPECT_EQ(lower.swap, 1);
    EXPECT_EQ(lower.mixMode, 0);
    const auto& upper = *static_cast<BlockModifier*>(scene.layers[2]->modifiers[0]);
    EXPECT_EQ(upper.readCanvas, 1);
    EXPECT_EQ(upper.swap, 1);
    EXPECT_EQ(upper.mixMode, 1);
    EXPECT_NE(scene.scratchA, nullptr);
    scene.detach();
    delete input;
}

TEST_F(Composition, ShimmerLayerColourTable) {
    Scene scene;
    composePicture(scene);
    const LayerModifier* m = scene.layers[3]->modifiers[0];
    ASSERT_EQ(m->record(), ModifierRecord::Lut);
    const auto& lut = *static_cast<const LutModifier*>(m);
    EXPECT_EQ(lut.type, lutInPlace);
    EXPECT_EQ(lut.readCanvas, 1);
    const int table[][2] = {{99, 100},  {100, 101}, {199, 201}, {200, 202},
                            {201, 204}, {252, 255}, {255, 255}};
    for (const auto& e : table) {
        // Multiplying by 0x010101 puts one level into red, green and blue at once, so a single
        // lookup pair checks the three channels.
        const std::uint32_t p = static_cast<std::uint32_t>(e[0]) * 0x010101u;
        EXPECT_EQ(lut.apply(p), static_cast<std::uint32_t>(e[1]) * 0x010101u) << e[0];
    }
    for (int i = 0; i < 256; ++i) {
        const int v = static_cast<int>(i * 1.015);
        // Indexes below 256 have green 0, which maps to 0, so the entry is the blue level alone.
        ASSERT_EQ(lut.lutGreenBlue[i], v > 255 ? 255 : v) << i;
    }
}

TEST_F(Composition, FirstInstanceOfTheLowerBandOnTheFirstStep) {
    Scene scene;
    composePicture(scene);
    Image32* input = scenetest::makePicture(745, 550, 3);
    scene.attach(input, 0, 1);
    // The phase has a fraction of about 0.803, so a position of 0.197 or more would carry the sum
    // to the next whole pixel and move the block. The short step keeps it below that.
    clock.nowMs += 16;  // a first step of 16 ms: X position 0.032, below 0.19
    ASSERT_TRUE(scene.stepIfDue());
    SceneLayer& lower = *scene.layers[1];
    ASSERT_LT(lower.trackX.position, 0.19);
    EXPECT_EQ(lower.trackX.phases[0], 23128.802734375f);
    EXPECT_EQ(lower.trackY.phases[0], 60536.51171875f);
    int cx0, cx1, cy0, cy1;
    lower.trackX.sourceInterval(0, cx0, cx1);
    lower.trackY.sourceInterval(0, cy0, cy1);
    // X gives 23128 mod 721 = 56, and the span starts at -1, so the block begins at 55. Y gives
    // 60536 mod 207 = 92, and 333 + 92 = 425.
    EXPECT_EQ(cx0, 55);
    EXPECT_EQ(cx1, 56);
    EXPECT_EQ(cy0, 425);
    EXPECT_EQ(cy1, 425);
    EXPECT_EQ(lower.trackX.steps[0], 3);
    EXPECT_EQ(lower.trackY.steps[0], 8);
    int dx0, dx1, dy0, dy1;
    // The steps 3 and 8 keep the block inside the region, so nothing is trimmed and 55..56 moves
    // to 58..59 and row 425 to row 433.
    ASSERT_TRUE(lower.trackX.shiftAndClip(3, cx0, cx1, dx0, dx1));
    ASSERT_TRUE(lower.trackY.shiftAndClip(8, cy0, cy1, dy0, dy1));
    EXPECT_EQ(dx0, 58);
    EXPECT_EQ(dx1, 59);
    EXPECT_EQ(dy0, 433);
    EXPECT_EQ(dy1, 433);
    scene.detach();
    delete input;
}

TEST_F(Composition, CanvasComesFromTheTopLeftOfTheInputMirroredWhenSmaller) {
    Scene scene;
    composePicture(scene);
    Image32* small = scenetest::makePicture(400, 300, 4);
    scene.attach(small, 0, 1);
    ASSERT_EQ(scene.canvas->width, 720);
    ASSERT_EQ(scene.canvas->height, 540);
    // The step is due straight after attaching, without the test moving the clock.
    ASSERT_TRUE(scene.stepIfDue());
    // Rows 328 to 332 are touched by the window layer alone: the mirrored input.
    for (int y = 328; y <= 332; ++y) {
        // Past the edge the input runs backwards with its last row and column repeated: row 328
        // shows input row 271, column 400 shows 399 and column 719 shows 80.
        const int sy = 299 - (y - 300);
        for (int x : {0, 399, 400, 719}) {
            const int sx = x < 400 ? x : 399 - (x - 400);
            ASSERT_EQ(scene.canvas->row(y)[x], small->row(sy)[sx]) << x << "," << y;
        }
    }
    scene.detach();
    delete small;
}

}  // namespace
