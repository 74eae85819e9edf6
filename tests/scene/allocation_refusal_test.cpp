// Memory refused to the image and scene operations one allocation at a time: each operation that
// needed it fails and leaves its target as it was, and what is made afterwards draws exactly what
// was drawn without a refusal. This binary replaces the global allocation functions, so it runs
// on its own; only the allocations of the operation under test are counted and refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "image/channel_blend.h"
#include "image/image32.h"
#include "scene/pan_window.h"
#include "scene/picture_recipe.h"
#include "scene/scene.h"
#include "scene/scene_layer.h"
#include "scene_fixture.h"

namespace {

struct Refusal {
    bool counting = false;
    long seen = 0;
    long refuseAt = 0;  // the one refused allocation; 0 refuses none
    long refused = 0;
};
Refusal refusal;

bool refuseThisOne() {
    if (!refusal.counting) return false;
    const bool refuse = ++refusal.seen == refusal.refuseAt;
    if (refuse) ++refusal.refused;
    return refuse;
}

void* allocate(std::size_t size) {
    if (refuseThisOne()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
    if (refuseThisOne()) return nullptr;
    return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Runs `work` with allocation `n` of it refused (0: none); returns how many allocations it made.
template <typename Work>
long withRefusal(long n, Work&& work) {
    refusal = Refusal{};
    refusal.refuseAt = n;
    refusal.counting = true;
    work();
    refusal.counting = false;
    return refusal.seen;
}

bool samePixels(const Image32& a, const Image32& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (std::int64_t i = 0; i < a.pixelCount(); ++i)
        if (a.pixels[i] != b.pixels[i]) return false;
    return true;
}

TEST(ImageRefusals, AnImageWhoseObjectOrPixelsAreRefusedIsNotMade) {
    const Image32 source(6, 4, 0x123456u);
    for (long n = 1; n <= 2; ++n) {  // the object, then its pixels
        Image32* made = nullptr;
        withRefusal(n, [&] { made = Image32::create(6, 4, 0); });
        EXPECT_EQ(made, nullptr) << n;
        withRefusal(n, [&] { made = Image32::createCopy(source); });
        EXPECT_EQ(made, nullptr) << n;
    }
    Image32 image(3, 3, 0xFFu);
    withRefusal(1, [&] { EXPECT_FALSE(image.allocate(8, 8, 0)); });
    EXPECT_EQ(image.width, 0);  // empty, never a size without its pixels
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.pixels, nullptr);
    std::unique_ptr<Image32> copy;
    EXPECT_EQ(withRefusal(0, [&] { copy.reset(Image32::createCopy(source)); }), 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(samePixels(*copy, source));
}

// The issue's own case: a table set (the object or any of its ten arrays) that cannot be had.
TEST(ChannelBlendRefusals, ATableSetThatCannotBeMadeWholeLeavesThePointerNullAndTheWeights) {
    ChannelBlend probe;
    const long allocations = withRefusal(0, [&] { probe.setWeights(0.25, 0.25, 0.25); });
    EXPECT_EQ(allocations, 11);  // the set and its ten arrays
    const Image32 white(4, 4, 0xFFFFFFu);
    for (long n = 1; n <= allocations; ++n) {
        ChannelBlend blend;
        blend.setWeights(0.5, 0.5, 0.5);  // a cheap triple needs no tables
        withRefusal(n, [&] { blend.setWeights(0.25, 0.25, 0.25); });
        EXPECT_EQ(blend.tables, nullptr) << n;
        EXPECT_EQ(blend.weightRed, 0.5) << n;  // the previous weights stay, and with them the half blend
        Image32 canvas(4, 4, 0);
        blend.blendAt(canvas, 0, 0, white, 0, 0, 3, 3);
        EXPECT_EQ(canvas.row(2)[2], 0x7F7F7Fu) << n;
        blend.setWeights(0.25, 0.25, 0.25);  // memory back: the set is made
        ASSERT_NE(blend.tables, nullptr) << n;
        blend.blendAt(canvas, 0, 0, white, 0, 0, 3, 3);
        EXPECT_EQ(canvas.row(2)[2], 0x9E9E9Eu) << n;  // 127 kept at 0.75 gives 95, 255 taken at 0.25 gives 63
    }
}

class SceneRefusals : public scenetest::SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        input.reset(scenetest::makePicture(745, 550, 9));
    }
    // A composed scene bound to the input, made at the test's clock.
    std::unique_ptr<Scene> boundScene() {
        auto scene = std::make_unique<Scene>();
        EXPECT_TRUE(composePicture(*scene));
        EXPECT_TRUE(scene->attach(input.get(), 0, 1));
        return scene;
    }
    // Two steps 16 ms apart from the clock's start, the first with allocation n refused.
    void stepTwice(Scene& scene, long n) {
        clock.nowMs = startMs + 16;
        withRefusal(n, [&] { EXPECT_TRUE(scene.stepIfDue()); });
        clock.nowMs = startMs + 32;
        EXPECT_TRUE(scene.stepIfDue());
    }
    static constexpr DWORD startMs = 100000;
    std::unique_ptr<Image32> input;
};

TEST_F(SceneRefusals, EachAllocationOfTheCompositionRefusedLeavesTheSceneEmpty) {
    Scene probe;
    const long allocations = withRefusal(0, [&] { EXPECT_TRUE(composePicture(probe)); });
    ASSERT_GT(allocations, 10);
    for (long n = 1; n <= allocations; ++n) {
        Scene scene;
        bool composed = true;
        withRefusal(n, [&] { composed = composePicture(scene); });
        EXPECT_FALSE(composed) << n;
        for (SceneLayer* layer : scene.layers) EXPECT_EQ(layer, nullptr) << n;
        EXPECT_TRUE(composePicture(scene)) << n;  // memory back
    }
}

TEST_F(SceneRefusals, EachAllocationOfTheBindingRefusedLeavesTheSceneDetachedAndABindingLaterDrawsTheSame) {
    clock.nowMs = startMs;
    std::unique_ptr<Scene> clean = boundScene();
    stepTwice(*clean, 0);

    clock.nowMs = startMs;
    Scene probe;
    ASSERT_TRUE(composePicture(probe));
    const long allocations = withRefusal(0, [&] { EXPECT_TRUE(probe.attach(input.get(), 0, 1)); });
    ASSERT_GE(allocations, 4);  // the pan window's image, the canvas and the two scratch images
    for (long n = 1; n <= allocations; ++n) {
        clock.nowMs = startMs;
        Scene scene;
        ASSERT_TRUE(composePicture(scene));
        bool attached = true;
        withRefusal(n, [&] { attached = scene.attach(input.get(), 0, 1); });
        EXPECT_FALSE(attached) << n;
        EXPECT_EQ(scene.canvas, nullptr) << n;
        EXPECT_EQ(scene.scratchA, nullptr) << n;
        EXPECT_EQ(scene.scratchB, nullptr) << n;
        EXPECT_EQ(scene.layers[0]->pan->window, nullptr) << n;
        for (SceneLayer* layer : scene.layers) EXPECT_TRUE(!layer || !layer->target) << n;
        EXPECT_FALSE(scene.stepIfDue()) << n;  // nothing bound, nothing due
        ASSERT_TRUE(scene.attach(input.get(), 0, 1)) << n;
        stepTwice(scene, 0);
        EXPECT_TRUE(samePixels(*scene.canvas, *clean->canvas)) << n;
    }
}

// The first step grows every layer's instance arrays and the colour-table coverage. A layer
// refused its memory draws no blocks in that step; the next step must draw exactly what a scene
// that never lacked memory draws - no array half grown, no random value left undrawn.
TEST_F(SceneRefusals, EachAllocationOfTheFirstStepRefusedIsMadeGoodByTheNextStep) {
    clock.nowMs = startMs;
    std::unique_ptr<Scene> clean = boundScene();
    clock.nowMs = startMs + 16;
    const long allocations = withRefusal(0, [&] { EXPECT_TRUE(clean->stepIfDue()); });
    ASSERT_GE(allocations, 8);  // phases and steps of both tracks in the block layers, phases in the shimmer
    clock.nowMs = startMs + 32;
    ASSERT_TRUE(clean->stepIfDue());
    for (long n = 1; n <= allocations; ++n) {
        clock.nowMs = startMs;
        std::unique_ptr<Scene> scene = boundScene();
        stepTwice(*scene, n);
        EXPECT_EQ(refusal.refused, 1) << n;
        for (const SceneLayer* layer : scene->layers) {
            if (!layer) continue;
            EXPECT_EQ(layer->trackX.phases.count(), layer->trackY.phases.count()) << n;
            EXPECT_EQ(layer->trackX.steps.count(), layer->trackY.steps.count()) << n;
        }
        EXPECT_TRUE(samePixels(*scene->canvas, *clean->canvas)) << n;
    }
}

}  // namespace
