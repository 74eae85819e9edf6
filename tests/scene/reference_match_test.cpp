// The fast rendering against the literal one: identical canvases frame after frame, for the
// built-in recipe and for layers that exercise every other rendering path.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "image/image32.h"
#include "reference_scene.h"
#include "scene/instance_lanes.h"
#include "scene/instance_layout.h"
#include "scene/instance_walk.h"
#include "scene/layer_modifier.h"
#include "scene/picture_recipe.h"
#include "scene/scene.h"
#include "scene/scene_layer.h"
#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;

// Two identical scenes built by `compose`, one stepped by the program's rendering and one by
// the reference, fed the same clock readings.
class ReferenceMatch : public SceneFixture {
  protected:
    template <typename Compose>
    void build(Compose&& compose, int inputW, int inputH) {
        input.reset(scenetest::makePicture(inputW, inputH, 11));
        fast = std::make_unique<Scene>();
        plain = std::make_unique<Scene>();
        compose(*fast);
        compose(*plain);
        fast->attach(input.get(), 0, 1);
        plain->attach(input.get(), 0, 1);
    }
    void TearDown() override {
        if (fast) fast->detach();
        if (plain) plain->detach();
        fast.reset();
        plain.reset();
        SceneFixture::TearDown();
    }
    // Steps both scenes `frames` times with step lengths from `nextStepMs`; stops at the first
    // difference.
    template <typename NextStep>
    void runAndCompare(int frames, NextStep&& nextStepMs) {
        for (int f = 0; f < frames; ++f) {
            clock.nowMs += nextStepMs(f);
            ASSERT_TRUE(fast->stepIfDue());
            reference::advanceAll(*plain);
            const Image32& a = *fast->canvas;
            const Image32& b = *plain->canvas;
            ASSERT_EQ(a.pixelCount(), b.pixelCount());
            for (std::int64_t i = 0; i < a.pixelCount(); ++i) {
                ASSERT_EQ(a.pixels[i], b.pixels[i]) << "frame " << f << " pixel " << i;
            }
        }
    }

    std::unique_ptr<Image32> input;
    std::unique_ptr<Scene> fast;
    std::unique_ptr<Scene> plain;
};

TEST_F(ReferenceMatch, BuiltInRecipeOverManyFrames) {
    build([](Scene& s) { composePicture(s); }, 745, 550);
    runAndCompare(150, [](int f) { return static_cast<DWORD>(f % 7 == 0 ? 900 : 10 + (f * 37) % 60); });
}

TEST_F(ReferenceMatch, BuiltInRecipeWithNegativeDriftPositions) {
    build([](Scene& s) { composePicture(s); }, 745, 550);
    for (Scene* s : {fast.get(), plain.get()}) {
        s->layers[2]->trackX.position = -70001.25;
        s->layers[3]->trackY.position = -131072.5;
        s->layers[1]->trackX.position = 2147000000.0;  // near the largest truncated value
    }
    runAndCompare(20, [](int) { return static_cast<DWORD>(16); });
}

// The shimmer's colour table changed between frames, and changed back: the powers of the table
// kept from earlier frames must give way to the new table's.
TEST_F(ReferenceMatch, ColourTableChangedBetweenFrames) {
    build([](Scene& s) { composePicture(s); }, 745, 550);
    const auto setTable = [&](double scale, double offset) {
        for (Scene* s : {fast.get(), plain.get()})
            static_cast<LutModifier*>(s->layers[3]->modifiers[0])
                ->buildLinear(offset, scale, offset, scale, offset, scale);
    };
    const auto step = [](int) { return static_cast<DWORD>(16); };
    runAndCompare(3, step);
    setTable(0.97, 3.0);
    runAndCompare(3, step);
    setTable(1.015, -0.5);
    runAndCompare(3, step);
}

// Colour-table sweeps over regions of every width from 1 to 40 columns: their rows' running counts
// are summed sixteen, eight and one at a time, and each width ends the row at another of these.
TEST_F(ReferenceMatch, ColourTableSweepOverRegionsOfManyWidths) {
    build(
        [](Scene& scene) {
            for (int slot = 0; slot < 16; ++slot) {
                const int width = 1 + (slot * 39) / 15;  // 1, 3, 6, ... 40
                auto* layer = new SceneLayer;
                layer->setRegion(3 * slot, 10 * slot, 3 * slot + width - 1, 10 * slot + 60);
                layer->density = 2.0 + 0.5 * slot;
                layer->trackX.size = 1 + slot % 5;
                layer->trackY.size = 2 + slot % 3;
                layer->trackX.speed = slot % 2 ? -37.0 : 23.0;
                layer->trackY.speed = 11.0;
                auto* lift = new LutModifier;
                lift->readCanvas = 1;
                lift->buildLinear(0.5, 1.02, 1.0, 1.0, 0.0, 1.01);
                layer->setModifier(lift, 0);
                scene.setLayer(layer, slot);
            }
        },
        720, 540);
    runAndCompare(20, [](int f) { return static_cast<DWORD>(9 + (f * 31) % 70); });
}

struct BlockSetup {
    int readCanvas, swap, mixMode, sizeX, sizeY;
};

// One block-modifier layer per setup, in slots from 0, over overlapping regions with fast
// drifts and wide steps, so that many blocks are cut at the region's edges; returns the next slot.
template <std::size_t N>
int addBlockLayers(Scene& scene, const BlockSetup (&blocks)[N]) {
    int slot = 0;
    for (const BlockSetup& b : blocks) {
        auto* layer = new SceneLayer;
        layer->setRegion(10 * slot, 20 + 30 * slot, 300 + 20 * slot, 200 + 30 * slot);
        layer->density = 0.7 + 0.2 * slot;
        layer->trackX.size = b.sizeX;
        layer->trackY.size = b.sizeY;
        layer->trackX.speed = slot % 2 ? -300.0 : 170.0;
        layer->trackY.speed = slot % 3 ? 45.0 : -60.0;
        layer->trackX.stepMin = -6 - slot;
        layer->trackX.stepMax = 5 + slot;
        layer->trackY.stepMin = -3;
        layer->trackY.stepMax = 4 + slot;
        auto* m = new BlockModifier;
        m->readCanvas = b.readCanvas;
        m->swap = b.swap;
        m->mixMode = b.mixMode;
        m->mixTables.build(0.6, 0.45, 0.3, 0.8, 1.0, 0.2);
        layer->setModifier(m, 0);
        if (slot == 3) layer->tint.setWeights(0.2, 0.3, 0.4);
        scene.setLayer(layer, slot++);
    }
    return slot;
}

// Layers that take every other path: block moves in every mode and flag combination, the
// mixed kind with in-place and displaced tables and bit operations, table mixes, a colour table
// that reads the source, one that mixes channels, and one with deep block coverage.
void composeVariety(Scene& scene) {
    // Every mode and flag combination, over the block shapes that get fixed-size code and others.
    const BlockSetup blocks[] = {{0, 0, 0, 2, 1}, {1, 0, 1, 8, 4}, {0, 1, 2, 4, 4}, {1, 1, 2, 2, 1},
                                 {1, 0, 0, 4, 4}, {0, 1, 1, 8, 4}, {1, 1, 0, 5, 3}, {0, 0, 2, 8, 4},
                                 {1, 1, 1, 2, 1}, {0, 0, 1, 7, 2}};
    int slot = addBlockLayers(scene, blocks);

    auto* mixed = new SceneLayer;
    mixed->setRegion(100, 100, 600, 500);
    mixed->density = 1.5;
    mixed->trackX.size = 5;
    mixed->trackY.size = 4;
    mixed->trackX.speed = 33.0;
    mixed->trackX.stepMin = -8;
    mixed->trackX.stepMax = 8;
    mixed->trackY.stepMin = -8;
    mixed->trackY.stepMax = 8;
    auto* brighten = new LutModifier;
    brighten->readCanvas = 1;
    brighten->buildLinear(3.0, 1.05, -2.0, 0.97, 0.0, 1.2);
    mixed->setModifier(brighten, 0);
    auto* displacedLut = new LutModifier;
    displacedLut->type = lutDisplaced;
    displacedLut->buildLinear(0.0, 0.9, 10.0, 1.0, 0.0, 0.5);
    mixed->setModifier(displacedLut, 1);
    auto* bit = new BitModifier(bitDisplaced);
    bit->readCanvas = 1;
    bit->op = 2;
    bit->mask = 0x00102030u;
    mixed->setModifier(bit, 2);
    auto* block = new BlockModifier;
    block->readCanvas = 1;
    block->swap = 1;
    block->mixMode = 1;
    mixed->setModifier(block, 3);
    auto* inPlaceBit = new BitModifier(bitInPlace);
    inPlaceBit->op = 4;
    inPlaceBit->mask = 0x00F0F0F0u;
    inPlaceBit->bits = 0x00010101u;
    mixed->setModifier(inPlaceBit, 4);
    scene.setLayer(mixed, slot++);

    auto* fromSource = new SceneLayer;  // colour table reading the source: no compounding
    fromSource->setRegion(0, 300, 719, 539);
    fromSource->density = 3.0;
    fromSource->trackX.size = 12;
    fromSource->trackY.size = 5;
    fromSource->trackX.speed = -800.0;
    auto* dim = new LutModifier;
    dim->buildLinear(0.0, 0.8, 0.0, 0.8, 5.0, 0.8);
    fromSource->setModifier(dim, 0);
    scene.setLayer(fromSource, slot++);

    auto* tangled = new SceneLayer;  // a table that moves green into blue: per-block path
    tangled->setRegion(50, 0, 400, 200);
    tangled->density = 2.0;
    tangled->trackX.size = 7;
    tangled->trackY.size = 7;
    tangled->trackY.speed = 90.0;
    auto* swapGb = new LutModifier;
    swapGb->readCanvas = 1;
    for (int i = 0; i < 256; ++i) swapGb->lutRed[i] = (255 - i) * 65536;
    for (int j = 0; j < 65536; ++j)
        swapGb->lutGreenBlue[j] = static_cast<std::uint16_t>(((j & 0xFF) << 8) | (j >> 8));
    tangled->setModifier(swapGb, 0);
    scene.setLayer(tangled, slot++);

    auto* deep = new SceneLayer;  // about 90 blocks over every pixel: powers beyond the cache
    deep->setRegion(400, 0, 719, 120);
    deep->density = 90.0;
    deep->trackX.size = 40;
    deep->trackY.size = 30;
    deep->trackX.speed = 7.0;
    auto* lift = new LutModifier;
    lift->readCanvas = 1;
    lift->buildLinear(0.0, 1.0, 1.0, 1.0, -1.0, 1.0);
    deep->setModifier(lift, 0);
    scene.setLayer(deep, slot++);

    auto* bits = new SceneLayer;  // bit operations alone take the in-place kind
    bits->setRegion(0, 0, 200, 539);
    bits->density = 0.8;
    bits->trackX.size = 9;
    bits->trackY.size = 2;
    auto* andMask = new BitModifier(bitInPlace);
    andMask->readCanvas = 1;
    andMask->op = 0;
    andMask->mask = 0x00FEFEFEu;
    bits->setModifier(andMask, 0);
    scene.setLayer(bits, slot++);

    auto* large = new SceneLayer;  // blocks of more than a thousand pixels move through the scratch images
    large->setRegion(0, 100, 719, 539);
    large->density = 0.6;
    large->trackX.size = 40;
    large->trackY.size = 30;
    large->trackX.speed = -120.0;
    large->trackX.stepMin = -50;
    large->trackX.stepMax = 50;
    large->trackY.stepMin = -20;
    large->trackY.stepMax = 20;
    auto* bigMove = new BlockModifier;
    bigMove->readCanvas = 1;
    bigMove->swap = 1;
    bigMove->mixMode = 3;
    bigMove->mixTables.build(0.5, 0.5, 0.25, 0.75, 0.9, 0.1);
    large->setModifier(bigMove, 0);
    scene.setLayer(large, slot++);
}

TEST_F(ReferenceMatch, EveryRenderingPathOverManyFrames) {
    build(composeVariety, 720, 540);
    runAndCompare(60, [](int f) { return static_cast<DWORD>(5 + (f * 53) % 120); });
}

// Copies and half blends of blocks of the fixed shapes, whose whole rows are held in registers,
// in every flag combination; overlapping C and D blocks show any change in the order of reads
// and writes.
TEST_F(ReferenceMatch, HeldBlockShapesOverManyFrames) {
    build(
        [](Scene& scene) {
            const BlockSetup blocks[] = {{0, 0, 0, 2, 1}, {0, 1, 0, 2, 1}, {1, 0, 0, 2, 1}, {1, 1, 0, 2, 1},
                                         {0, 0, 1, 2, 1}, {0, 1, 1, 2, 1}, {1, 0, 1, 2, 1}, {1, 1, 1, 2, 1},
                                         {0, 0, 0, 8, 4}, {0, 1, 0, 4, 4}, {1, 0, 0, 8, 4}, {1, 1, 0, 8, 4},
                                         {0, 0, 1, 4, 4}, {0, 1, 1, 8, 4}, {1, 0, 1, 4, 4}, {1, 1, 1, 8, 4}};
            addBlockLayers(scene, blocks);
        },
        720, 540);
    runAndCompare(40, [](int f) { return static_cast<DWORD>(5 + (f * 41) % 90); });
}

// 8 x 4 blocks, whose rows the wide lanes hold one to a register, in both modes those lanes take
// and every flag combination; the steps put D over C at every offset and wholly beside it.
TEST_F(ReferenceMatch, EightByFourBlocksInEveryFlagCombination) {
    build(
        [](Scene& scene) {
            const BlockSetup blocks[] = {{0, 0, 0, 8, 4}, {0, 1, 0, 8, 4}, {1, 0, 0, 8, 4}, {1, 1, 0, 8, 4},
                                         {0, 0, 1, 8, 4}, {0, 1, 1, 8, 4}, {1, 0, 1, 8, 4}, {1, 1, 1, 8, 4}};
            addBlockLayers(scene, blocks);
        },
        720, 540);
    runAndCompare(40, [](int f) { return static_cast<DWORD>(7 + (f * 29) % 80); });
}

// The two-lane wrap on the pair (v, v + 1), checked lane by lane.
void expectLanesWrap(const AxisTrack& t, int v) {
#if defined(__SSE2__)
    const InstanceLanes lanes(t);
    const int next = v == 2147483647 ? v : v + 1;
    double out[2];
    _mm_storeu_pd(out, lanes.wrap(_mm_set_pd(next, v)));
    ASSERT_EQ(out[0], wrapIndex(v, t.span)) << v << " " << t.span;
    ASSERT_EQ(out[1], wrapIndex(next, t.span)) << next << " " << t.span;
#else
    (void)t;
    (void)v;
#endif
}

TEST(InstanceWalk, WrapMatchesWrapIndex) {
    std::mt19937 random(5);
    for (int span : {1, 2, 3, 7, 207, 331, 721, 749, 65536, 1000003, 1073741825, 2147483647}) {
        AxisTrack t;
        t.setRange(0, span - 1);
        t.updateSpan();
        const InstanceWalk walk(t);
        const int pastSpan = span < 2147483647 ? span + 1 : span;
        const int edges[] = {0,        1,         -1,       span - 1,   span,       -span, -span - 1,
                             span / 2, -span / 2, pastSpan, 2147483646, 2147483647, -2147483647 - 1};
        for (int v : edges) {
            ASSERT_EQ(walk.wrap(v), wrapIndex(v, span)) << v << " " << span;
            ASSERT_NO_FATAL_FAILURE(expectLanesWrap(t, v));
        }
        for (int k = 0; k < 20000; ++k) {
            const int v = static_cast<int>(random());
            ASSERT_EQ(walk.wrap(v), wrapIndex(v, span)) << v << " " << span;
            ASSERT_NO_FATAL_FAILURE(expectLanesWrap(t, v));
        }
    }
}

// The blocks a walk hands out, in order, on the given lanes; the random values stay as they are.
template <bool Displaced>
std::vector<instance_layout::InstanceBlocks> walkBlocks(SceneLayer& layer, instance_layout::Lanes lanes) {
    std::vector<instance_layout::InstanceBlocks> blocks;
    instance_layout::forEachInstance<Displaced>(
        layer, false, [&](const instance_layout::InstanceBlocks& b) { blocks.push_back(b); }, lanes);
    return blocks;
}

bool sameBlocks(const instance_layout::InstanceBlocks& a, const instance_layout::InstanceBlocks& b, bool displaced) {
    const auto same = [](const BlockRect& p, const BlockRect& q) {
        return p.x0 == q.x0 && p.y0 == q.y0 && p.x1 == q.x1 && p.y1 == q.y1;
    };
    return same(a.c, b.c) && (!displaced || same(a.d, b.d));
}

// A layer's walk compared on two sets of lanes: the same blocks in the same order, the same
// instances kept and dropped.
struct LaneCase {
    int x0, y0, x1, y1;    // region
    int sizeX, sizeY;      // block size
    int stepMin, stepMax;  // steps on both axes
    double density;
    double positionX, positionY;
};

void expectSameWalks(const LaneCase& k, instance_layout::Lanes wide) {
    SceneLayer layer;
    layer.density = k.density;
    layer.trackX.size = k.sizeX;
    layer.trackY.size = k.sizeY;
    layer.trackX.stepMin = layer.trackY.stepMin = k.stepMin;
    layer.trackX.stepMax = layer.trackY.stepMax = k.stepMax;
    layer.setRegion(k.x0, k.y0, k.x1, k.y1);
    layer.trackX.reseed(11, 13);
    layer.trackY.reseed(17, 19);
    // The first walk draws every phase and step; the walks compared reuse them.
    instance_layout::forEachInstance<true>(layer, true, [](const instance_layout::InstanceBlocks&) {});
    layer.trackX.position = k.positionX;
    layer.trackY.position = k.positionY;
    for (bool displaced : {true, false}) {
        const auto two = displaced ? walkBlocks<true>(layer, instance_layout::Lanes::two)
                                   : walkBlocks<false>(layer, instance_layout::Lanes::two);
        const auto four = displaced ? walkBlocks<true>(layer, wide) : walkBlocks<false>(layer, wide);
        ASSERT_FALSE(two.empty()) << k.x0 << "," << k.y0 << " " << k.sizeX << "x" << k.sizeY;
        ASSERT_EQ(two.size(), four.size()) << k.x0 << "," << k.y0 << " " << k.sizeX << "x" << k.sizeY;
        for (std::size_t i = 0; i < two.size(); ++i)
            ASSERT_TRUE(sameBlocks(two[i], four[i], displaced))
                << "instance " << i << " of " << k.sizeX << "x" << k.sizeY << " displaced " << displaced
                << " at " << k.positionX << "," << k.positionY;
    }
}

// Regions at the canvas's edges, drift positions far on either side, steps that push D out of
// the region, and instance counts that leave a tail of one to three.
const LaneCase laneCases[] = {
    {0, 333, 719, 539, 2, 1, -10, 10, 0.5, 37.25, 0.0},     // the lower layer of the picture
    {0, 0, 719, 327, 8, 4, -2, 2, 2.0, -4000.75, -1000.5},  // the upper one, long after the start
    {0, 0, 719, 326, 30, 6, 0, 0, 5.0, 1e6 + 0.375, -3e5},  // the shimmer, far out
    {5, 4, 20, 12, 3, 2, -14, 14, 4.0, 0.5, 0.5},           // many D outside a small region
    {0, 0, 9, 9, 16, 16, -3, 3, 0.7, -0.999, 65535.5},      // blocks larger than the region
    {0, 0, 0, 0, 1, 1, 0, 0, 3.0, 2.0, -2.0},               // one pixel: three instances
    {100, 50, 104, 52, 1, 1, 0, 1, 1.0, 1e-9, -1e-9},       // fifteen instances
};

// Four lanes must lay out exactly the blocks of two.
TEST(InstanceLayout, FourLanesLayOutTheBlocksOfTwo) {
    if (!processorHasWideLanes()) GTEST_SKIP() << "no 256-bit lanes on this processor";
    for (const LaneCase& k : laneCases)
        ASSERT_NO_FATAL_FAILURE(expectSameWalks(k, instance_layout::Lanes::four));
}

// The eight integer lanes too: where their float quotient falls one short (block starts that are
// multiples of spans 7, 332, 721 and 749, whose inverses round up or down, on the side where that
// makes the product too small), at the largest drift positions they take, and beyond those, where
// the walk goes back to the double lanes.
TEST(InstanceLayout, EightLanesLayOutTheBlocksOfTwo) {
    if (!processorHasWideLanes()) GTEST_SKIP() << "no 256-bit lanes on this processor";
    for (const LaneCase& k : laneCases)
        ASSERT_NO_FATAL_FAILURE(expectSameWalks(k, instance_layout::Lanes::eight));
    const LaneCase edges[] = {
        {0, 333, 719, 539, 2, 1, -10, 10, 0.5, -30000.5, 0.0},  // span 721, negative starts
        {0, 0, 719, 326, 30, 6, 0, 0, 5.0, -20000.25, 250.5},   // 749 negative, 332 positive
        {0, 0, 5, 99, 2, 1, -3, 3, 40.0, -70000.5, 5.0},        // span 7, negative starts
        {0, 333, 719, 539, 2, 1, -10, 10, 0.5, 4194303.75,
         4194303.0 - 65536.0},                                        // the largest positions taken
        {0, 0, 719, 327, 8, 4, -2, 2, 2.0, -4194303.75, -4194303.0},  // the most negative ones
        {0, 0, 719, 326, 30, 6, 0, 0, 5.0, 4194304.5, -4194304.5},    // just beyond: double lanes
        {7, 0, 7, 99, 1, 1, -1, 1, 3.0, 4128767.5, -2097152.25},      // a span of one across
    };
    for (const LaneCase& k : edges)
        ASSERT_NO_FATAL_FAILURE(expectSameWalks(k, instance_layout::Lanes::eight));
}

}  // namespace
