/*
 * Covers how layers and modifiers are stored, counted, copied and bound to images. A scene owns
 * the layers in its slots and a layer owns its modifiers, while the pictures they read and write
 * are borrowed pointers set by bind and cleared by detach. Binding walks the layers in slot order,
 * passing on a seed counter and the image the next layer reads, so both the order and the occupied
 * slots decide the result.
 */
#include "scene/scene_layer.h"

#include <gtest/gtest.h>

#include "image/image32.h"
#include "scene/layer_modifier.h"
#include "scene/pan_window.h"
#include "scene/scene.h"

namespace {

TEST(SceneLayer, SetModifierSlotsAndCounts) {
    SceneLayer layer;
    layer.setModifier(new LutModifier, 8);  // outside the slots: destroyed, slots unchanged
    for (LayerModifier* m : layer.modifiers) EXPECT_EQ(m, nullptr);
    layer.setModifier(nullptr, 0);
    EXPECT_EQ(layer.countModifiers(), 0);

    // Counting stops at the first empty slot, so a modifier placed after a gap has no effect on
    // the counts until the gap is filled.
    layer.setModifier(new BlockModifier, 1);  // slot 0 empty: nothing counts
    EXPECT_EQ(layer.countModifiers(), 0);
    EXPECT_EQ(layer.countBlockModifiers(), 0);

    layer.setModifier(new LutModifier, 0);
    auto* displaced = new LutModifier;
    displaced->type = lutDisplaced;
    layer.setModifier(displaced, 2);
    layer.setModifier(new BitModifier(bitDisplaced), 3);
    // Slot 0 is now filled, so slots 0 to 3 form an unbroken run. The block modifier is counted
    // separately and is not among the two displaced ones.
    EXPECT_EQ(layer.countModifiers(), 4);
    EXPECT_EQ(layer.countBlockModifiers(), 1);
    EXPECT_EQ(layer.countDisplacedModifiers(), 2);

    layer.setModifier(new BitModifier, 1);  // replaces the block modifier
    EXPECT_EQ(layer.countBlockModifiers(), 0);
    EXPECT_EQ(layer.modifiers[1]->type, bitInPlace);
}

TEST(SceneLayer, NewModifierDefaults) {
    LutModifier lut;
    EXPECT_EQ(lut.type, lutInPlace);
    EXPECT_EQ(lut.readCanvas, 0);
    EXPECT_EQ(lut.lutRed[255], 0);
    // A new colour table maps each colour to black until a build function fills it.
    EXPECT_EQ(lut.lutGreenBlue[65535], 0);
    BlockModifier block;
    EXPECT_EQ(block.type, blockMove);
    EXPECT_EQ(block.swap, 0);
    EXPECT_EQ(block.mixMode, 0);
    // Table rounding costs one level at weight 1.0, so mixing through the default tables would not
    // be an exact copy. The default mixMode of 0 copies pixels without them.
    EXPECT_EQ(block.mixTables.keepRed[255], 254);  // keep 1.0 through the table rounding
    EXPECT_EQ(block.mixTables.takeGreen[255], 0);
}

// Red has its own 256 entries, already shifted into place. Green and blue share 65536 entries
// indexed by the low 16 bits of the pixel, so two lookups yield the whole colour.
TEST(LutModifier, LinearTableOfTheShimmerLayer) {
    LutModifier lut;
    lut.buildLinear(-0.5, 1.015, -0.5, 1.015, -0.5, 1.015);
    // The entries equal i * 1.015 truncated and then held at 255. For 200 the product is 203 on
    // paper but falls just below it in binary floating point, so the entry is 202, while 201 gives
    // 204.015 and so 204.
    const int expected[][2] = {{0, 0},     {99, 100},  {100, 101}, {199, 201}, {200, 202},
                               {201, 204}, {251, 254}, {252, 255}, {255, 255}};
    for (const auto& e : expected) {
        EXPECT_EQ(lut.lutRed[e[0]], e[1] * 65536) << e[0];
        EXPECT_EQ(lut.lutGreenBlue[e[0]], e[1]) << e[0];
        EXPECT_EQ(lut.lutGreenBlue[e[0] * 256], e[1] * 256) << e[0];
    }
    for (int i = 0; i < 256; ++i) {
        const int v = static_cast<int>(i * 1.015) > 255 ? 255 : static_cast<int>(i * 1.015);
        ASSERT_EQ(lut.lutRed[i], v * 65536) << i;
    }
    EXPECT_EQ(lut.apply(0x00C8C863u), (202u << 16) | (202u << 8) | 100u);
}

TEST(LutModifier, ClampsBothEnds) {
    LutModifier lut;
    // The arguments are an offset and a factor for red, green and blue in turn. Red 5 gives -5 and
    // is held at 0, and red 200 gives 190.
    lut.buildLinear(-10.0, 1.0, 300.0, 0.0, 0.0, 2.0);
    EXPECT_EQ(lut.lutRed[5], 0);
    EXPECT_EQ(lut.lutRed[200], 190 * 65536);
    // In the index the high byte is green and the low byte is blue, so 0x0080 means green 0 and
    // blue 128.
    EXPECT_EQ(lut.lutGreenBlue[0x0080], 255 * 256 + 255);  // green 300 -> 255, blue 128*2 -> 255
    EXPECT_EQ(lut.lutGreenBlue[0x0010], 255 * 256 + 32);
}

TEST(LayerModifier, CopiesKeepKindFlagsAndTables) {
    LutModifier lut;
    lut.type = lutDisplaced;
    lut.readCanvas = 1;
    lut.buildLinear(0.0, 0.5, 0.0, 0.5, 0.0, 0.5);
    // The copy is a separate object that the caller must release with destroyModifier. Its record
    // value tells which class the base pointer may be cast to.
    LayerModifier* lutCopy = copyModifier(lut);
    ASSERT_EQ(lutCopy->record(), ModifierRecord::Lut);
    const auto& l = *static_cast<LutModifier*>(lutCopy);
    EXPECT_EQ(l.type, lutDisplaced);
    EXPECT_EQ(l.readCanvas, 1);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(l.lutRed[i], lut.lutRed[i]);
    for (int j = 0; j < 65536; ++j) ASSERT_EQ(l.lutGreenBlue[j], lut.lutGreenBlue[j]);
    destroyModifier(lutCopy);

    BlockModifier block;
    block.readCanvas = 1;
    block.swap = 1;
    // A mode other than the 0, 1 and 2 used for drawing shows that the number is copied as it
    // stands.
    block.mixMode = 7;
    block.mixTables.buildUniform(0.5, 0.5);
    LayerModifier* blockCopy = copyModifier(block);
    const auto& b = *static_cast<BlockModifier*>(blockCopy);
    EXPECT_EQ(b.readCanvas, 1);
    EXPECT_EQ(b.swap, 1);
    EXPECT_EQ(b.mixMode, 7);
    // Half of 200 is 100, and the table rounding brings it to 99.
    EXPECT_EQ(b.mixTables.takeRed[200], 99);
    destroyModifier(blockCopy);

    BitModifier bit(bitDisplaced);
    bit.op = 4;
    bit.mask = 0xFF00FF;
    bit.bits = 0x10;
    LayerModifier* bitCopy = copyModifier(bit);
    const auto& c = *static_cast<BitModifier*>(bitCopy);
    EXPECT_EQ(c.type, bitDisplaced);
    EXPECT_EQ(c.op, 4);
    EXPECT_EQ(c.mask, 0xFF00FFu);
    EXPECT_EQ(c.bits, 0x10u);
    destroyModifier(bitCopy);
}

TEST(SceneLayer, InstanceCountFromSpansDensityAndSizes) {
    struct Case {
        int x0, y0, x1, y1, sizeX, sizeY;
        double density;
        int expected;
    };
    // The count is spanX * spanY * density / (sizeX * sizeY), truncated, with a span being the
    // region length plus size - 1. The second row gives 721 * 207 * 0.5 / 2 = 37311.75, hence
    // 37311. In the last row x1 lies before x0, so the region is empty and yields 0.
    const Case cases[] = {{0, 0, 719, 539, 1, 1, 0.0, 0},
                          {0, 333, 719, 539, 2, 1, 0.5, 37311},
                          {0, 0, 719, 327, 8, 4, 2.0, 15039},
                          {0, 0, 719, 326, 30, 6, 5.0, 6907},
                          {5, 5, 4, 5, 1, 1, 1.0, 0}};
    for (const Case& c : cases) {
        SceneLayer layer;
        layer.setRegion(c.x0, c.y0, c.x1, c.y1);
        layer.trackX.size = c.sizeX;
        layer.trackY.size = c.sizeY;
        layer.density = c.density;
        EXPECT_EQ(layer.instanceCount(), c.expected) << c.expected;
    }
}

// Binding takes eight seed values per layer, with the four generators starting at offsets 0, 2, 4
// and 6. It also cuts the region to the picture, here 0..99 by 0..49.
TEST(SceneLayer, BindSeedsClampsAndCreatesScratchForBlockModifiers) {
    Scene scene;
    Image32 picture(100, 50, 0x123456u);
    scene.canvas = new Image32(picture);
    auto* plain = new SceneLayer;
    plain->setRegion(-5, -5, 200, 200);
    auto* blocks = new SceneLayer;
    blocks->setModifier(new BlockModifier, 0);
    std::uint32_t counter = 16;
    // The scratch pointers are passed so that bind can fill in the scene's own fields. They stay
    // null until a layer with a block modifier needs them, and later layers can then share the
    // same pair.
    plain->bind(counter, scene, &picture, scene.scratchA, scene.scratchB);
    EXPECT_EQ(scene.scratchA, nullptr);
    EXPECT_EQ(counter, 24u);
    EXPECT_EQ(plain->trackX.phaseRng, 16u);
    EXPECT_EQ(plain->trackX.stepRng, 18u);
    EXPECT_EQ(plain->trackY.phaseRng, 20u);
    EXPECT_EQ(plain->trackY.stepSeed, 22u);
    EXPECT_EQ(plain->trackX.lo, 0);
    EXPECT_EQ(plain->trackX.hi, 99);
    EXPECT_EQ(plain->trackY.hi, 49);
    EXPECT_EQ(plain->source, &picture);
    EXPECT_EQ(plain->target, scene.canvas);

    blocks->bind(counter, scene, &picture, scene.scratchA, scene.scratchB);
    ASSERT_NE(scene.scratchA, nullptr);
    ASSERT_NE(scene.scratchB, nullptr);
    EXPECT_EQ(scene.scratchA->width, 100);
    EXPECT_EQ(scene.scratchB->pixels[0], 0x123456u);
    EXPECT_EQ(blocks->scratchA, scene.scratchA);
    // The layers must be in slots before detach, which reaches them through the scene to clear
    // their borrowed image pointers.
    scene.setLayer(plain, 0);
    scene.setLayer(blocks, 1);
    scene.detach();
    EXPECT_EQ(plain->source, nullptr);
    EXPECT_EQ(blocks->scratchB, nullptr);
    EXPECT_EQ(scene.scratchA, nullptr);
    EXPECT_EQ(scene.canvas, nullptr);
}

TEST(SceneLayer, AdvanceMovesTracksAndSubtractsShifts) {
    SceneLayer layer;
    layer.trackX.speed = 2.0;
    layer.trackY.speed = -1.0;
    double sx = 0.5, sy = -0.25;
    // X moves by 2.0 * 0.5 - 0.5 = 0.5 and Y by -1.0 * 0.5 + 0.25 = -0.25. The last argument is
    // true, yet without a pan window there is nothing to refresh.
    EXPECT_FALSE(layer.advance(0.5, sx, sy, true));  // no pan window: shifts stay, result false
    EXPECT_DOUBLE_EQ(layer.trackX.position, 0.5);
    EXPECT_DOUBLE_EQ(layer.trackY.position, -0.25);
    EXPECT_DOUBLE_EQ(sx, 0.5);
}

TEST(Scene, SetLayerSlots) {
    Scene scene;
    scene.setLayer(new SceneLayer, 16);  // destroyed at once
    scene.setLayer(new SceneLayer, -1);
    for (SceneLayer* l : scene.layers) EXPECT_EQ(l, nullptr);
    auto* a = new SceneLayer;
    scene.setLayer(a, 15);
    EXPECT_EQ(scene.layers[15], a);
    // The new layer is allocated while the old one still exists, so the two addresses are certain
    // to differ.
    scene.setLayer(new SceneLayer, 15);
    EXPECT_NE(scene.layers[15], a);
}

TEST(Scene, AttachAdvancesTheSeedCounterAndBindsThroughPanWindows) {
    Scene scene;
    auto* windowed = new SceneLayer;
    auto* pan = new PanWindow;
    pan->width = 30;
    pan->height = 20;
    windowed->setPan(pan);
    scene.setLayer(windowed, 2);
    scene.setLayer(new SceneLayer, 5);
    Image32 picture(40, 40, 0x0A0B0Cu);
    std::uint32_t counter = 0;
    // The start seed 3 rises by eight for each of the two layers, and empty slots use up no seeds:
    // slot 2 starts at 3, slot 5 at 11, and 19 is left in the counter. The flags value 0x101 sets
    // both animate and reseedPending.
    EXPECT_TRUE(scene.attach(&picture, 3, 0x101, &counter));
    EXPECT_EQ(counter, 19u);
    EXPECT_EQ(scene.animate, 1);
    EXPECT_EQ(scene.reseedPending, 1);
    ASSERT_NE(scene.canvas, nullptr);
    EXPECT_EQ(scene.canvas->width, 30);
    EXPECT_EQ(scene.canvas->height, 20);
    // A pan window in an earlier slot replaces the source for later layers, so slot 5 reads the 30
    // x 20 window and not the full picture. The canvas takes the window's size too.
    EXPECT_EQ(scene.layers[5]->source, pan->window);
    EXPECT_EQ(scene.layers[5]->trackX.phaseSeed, 11u);
    EXPECT_EQ(windowed->trackX.phaseSeed, 3u);
}

}  // namespace
