#include "scene/scene_driver.h"

#include <gtest/gtest.h>

#include <memory>

#include "image/image32.h"
#include "image/image_geometry.h"
#include "image/lcg32.h"
#include "scene/overlay_cycle.h"
#include "scene/pan_window.h"
#include "scene/picture_recipe.h"
#include "scene/scene.h"
#include "scene/scene_layer.h"
#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;

class SceneDriverTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        playerState.displayDepth = 32;
    }
    // Sets the clock so that the next frame's timer reads `ms` after the phase start.
    void frameAtPhaseTime(std::int32_t ms) {
        clock.nowMs = static_cast<DWORD>(SceneDriver::phaseStartMs + ms - frameSleepMs[0]);
        frame();
    }
};

TEST_F(SceneDriverTest, FirstFrameBuildsStepsAndPublishes) {
    EXPECT_EQ(SceneDriver::scene, nullptr);
    EXPECT_TRUE(frame());
    ASSERT_NE(SceneDriver::scene, nullptr);
    ASSERT_NE(SceneDriver::canvas, nullptr);
    EXPECT_EQ(SceneDriver::canvas, SceneDriver::scene->canvas);
    EXPECT_EQ(SceneDriver::canvas->width, 720);
    EXPECT_EQ(SceneDriver::scene->reseedPending, 0);
    EXPECT_EQ(SceneDriver::scene->animate, 1);
    // The phases were drawn: slot 1's X generator moved on from its seed.
    EXPECT_NE(SceneDriver::scene->layers[1]->trackX.phaseRng, 8u);
    EXPECT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(clock.sleeps[0], 10u);
    EXPECT_TRUE(frame());
}

TEST_F(SceneDriverTest, EmptySceneStillStepsWhileAnimated) {
    Image32* picture = scenetest::makePicture(64, 48, 3);
    Scene scene;
    std::uint32_t counter = 99;
    EXPECT_TRUE(scene.attach(picture, 0, 1, &counter));
    EXPECT_EQ(counter, 0u);  // no layers: the seed counter stays
    ASSERT_NE(scene.canvas, nullptr);
    const Image32 before(*scene.canvas);
    clock.nowMs += 40;
    EXPECT_TRUE(scene.stepIfDue());
    EXPECT_TRUE(scene.stepIfDue());
    EXPECT_EQ(scene.renderMs, 0);
    for (std::int64_t i = 0; i < before.pixelCount(); ++i)
        ASSERT_EQ(scene.canvas->pixels[i], before.pixels[i]);

    Scene still;
    still.attach(picture, 0, 0);
    EXPECT_TRUE(still.stepIfDue());   // the reseed step
    EXPECT_FALSE(still.stepIfDue());  // nothing due afterwards
    scene.detach();
    still.detach();
    delete picture;
}

TEST_F(SceneDriverTest, OverlayTimerPhaseEdges) {
    frame();
    const std::int32_t start = SceneDriver::phaseStartMs;
    frameAtPhaseTime(29999);
    EXPECT_EQ(playerState.overlayOn, 0);
    EXPECT_EQ(SceneDriver::phaseStartMs, start);
    frameAtPhaseTime(30000);
    EXPECT_EQ(playerState.overlayOn, 1);
    EXPECT_EQ(SceneDriver::phaseStartMs, start + 30000);
    frameAtPhaseTime(7999);
    EXPECT_EQ(playerState.overlayOn, 1);
    frameAtPhaseTime(8000);
    EXPECT_EQ(playerState.overlayOn, 0);
    EXPECT_EQ(SceneDriver::phaseStartMs, start + 38000);
}

TEST_F(SceneDriverTest, ToggleFromTheKeyboardStartsAFreshPhase) {
    frame();
    frameAtPhaseTime(30000);
    ASSERT_EQ(playerState.overlayOn, 1);
    frameAtPhaseTime(3000);
    playerState.overlayOn = 0;  // a key press during the on phase
    const std::int32_t pressedAt = SceneDriver::phaseStartMs + 3500;
    frameAtPhaseTime(3500);
    EXPECT_EQ(SceneDriver::phaseStartMs, pressedAt);
    frameAtPhaseTime(29999);
    EXPECT_EQ(playerState.overlayOn, 0);
    frameAtPhaseTime(30000);
    EXPECT_EQ(playerState.overlayOn, 1);
}

// A pause of 2^31 ms or more (a minimised window or an open box for 24.8 days) takes the clock's
// difference to the phase start below zero: the phase begins again, of the same kind, and runs its
// full length, instead of standing still until the difference turns positive weeks later.
TEST_F(SceneDriverTest, APauseThatTakesTheClockBehindThePhaseStartRestartsThePhase) {
    struct Case {
        const char* name;
        DWORD pauseMs;
        int overlayOn;  // the phase the pause falls in
    };
    const Case cases[] = {
        {"2^31 ms and 5 s in the off phase", 2147483648u + 5000u, 0},
        {"2^31 ms and 5 s in the on phase", 2147483648u + 5000u, 1},
        {"2^32 ms less 3 s (the clock reads 1 s before the phase began)", 4294967295u - 2999u, 0},
    };
    for (const Case& c : cases) {
        resetSceneDriver();
        playerState.overlayOn = 0;
        frame();
        if (c.overlayOn) {
            frameAtPhaseTime(30000);
            ASSERT_EQ(playerState.overlayOn, 1) << c.name;
        }
        frameAtPhaseTime(2000);
        clock.nowMs += c.pauseMs;
        frame();  // the first frame after the pause
        const DWORD resumedAt = clock.nowMs;  // the timer read the clock after the frame's sleep
        EXPECT_EQ(SceneDriver::phaseStartMs, static_cast<std::int32_t>(resumedAt)) << c.name;
        EXPECT_EQ(playerState.overlayOn, c.overlayOn) << c.name;
        const DWORD lengthMs = c.overlayOn ? 8000 : 30000;
        clock.nowMs = resumedAt + lengthMs - 1 - frameSleepMs[0];
        frame();
        EXPECT_EQ(playerState.overlayOn, c.overlayOn) << c.name << ": the phase is not over yet";
        clock.nowMs = resumedAt + lengthMs - frameSleepMs[0];
        frame();
        EXPECT_EQ(playerState.overlayOn, 1 - c.overlayOn) << c.name << ": the phase ends on time";
    }
}

TEST_F(SceneDriverTest, OverlayIsBlendedOverTheCanvasWhileOn) {
    frame();
    frameAtPhaseTime(30000);  // turns on; t = 0 gives weight 0
    ASSERT_EQ(playerState.overlayOn, 1);
    // Rows 328 to 332 hold the plain input window after the step (only slot 0 draws there), so
    // 3 s into the on phase (weight 0.5) they must be its half blend with the overlay.
    frameAtPhaseTime(3000);
    ASSERT_NE(SceneDriver::overlayBlend, nullptr);
    EXPECT_EQ(SceneDriver::overlayBlend->weightRed, 0.5);
    const Image32& canvas = *SceneDriver::canvas;
    const Image32& input = *SceneDriver::sceneInput;
    const Image32& overlay = *SceneDriver::overlay;
    for (int y = 328; y <= 332; ++y)
        for (int x = 0; x < 720; ++x)
            ASSERT_EQ(canvas.row(y)[x], blendHalfPixel(input.row(y)[x], overlay.row(y)[x])) << x << "," << y;
    // Off again: the same rows are the plain input.
    frameAtPhaseTime(8000);
    ASSERT_EQ(playerState.overlayOn, 0);
    for (int x = 0; x < 720; ++x) ASSERT_EQ(canvas.row(330)[x], input.row(330)[x]);
}

TEST(OverlayWeight, RampHoldRamp) {
    EXPECT_DOUBLE_EQ(overlayWeight(0.0, 8.0), 0.0);
    EXPECT_DOUBLE_EQ(overlayWeight(0.75, 8.0), 0.24975);
    EXPECT_EQ(overlayWeight(1.5, 8.0), 0.5);
    EXPECT_DOUBLE_EQ(overlayWeight(1.4999, 8.0), 1.4999 * 0.333);
    EXPECT_EQ(overlayWeight(6.4999, 8.0), 0.5);
    EXPECT_DOUBLE_EQ(overlayWeight(6.5, 8.0), 0.4995);
    EXPECT_NEAR(overlayWeight(7.9, 8.0), 0.0333, 1e-12);
    EXPECT_LT(overlayWeight(8.01, 8.0), 0.0);
}

TEST_F(SceneDriverTest, BlendOverlayCentresAndWeighs) {
    Image32 canvas(10, 6, 0x00808080u);
    Image32 overlay(4, 2, 0x00FFFFFFu);
    blendOverlay(canvas, overlay, 3.0, 8.0);  // weight 0.5: the half blend at (3, 2)
    EXPECT_EQ(canvas.row(2)[2], 0x00808080u);
    EXPECT_EQ(canvas.row(2)[3], 0x00BFBFBFu);  // 127 + 64
    EXPECT_EQ(canvas.row(3)[6], 0x00BFBFBFu);
    EXPECT_EQ(canvas.row(3)[7], 0x00808080u);
    EXPECT_EQ(canvas.row(1)[4], 0x00808080u);
    EXPECT_EQ(canvas.row(4)[4], 0x00808080u);
    Image32 quarter(10, 6, 0x00FFFFFFu);
    blendOverlay(quarter, overlay, 0.75, 8.0);  // 0.24975 through the tables
    EXPECT_EQ(quarter.row(2)[4], 0x00FEFEFEu);
    EXPECT_EQ(quarter.row(0)[0], 0x00FFFFFFu);
    Image32 untouched(10, 6, 0x00123456u);
    blendOverlay(untouched, overlay, 0.0, 8.0);
    EXPECT_EQ(untouched.row(2)[4], 0x00123456u);
}

TEST_F(SceneDriverTest, DitherLevelsByDepth) {
    EXPECT_EQ(ditherLevelForDepth(8), -3);
    EXPECT_EQ(ditherLevelForDepth(4), -3);
    EXPECT_EQ(ditherLevelForDepth(9), -5);
    EXPECT_EQ(ditherLevelForDepth(16), -5);
    EXPECT_EQ(ditherLevelForDepth(23), -5);
    EXPECT_EQ(ditherLevelForDepth(24), -8);
    EXPECT_EQ(ditherLevelForDepth(32), -8);

    struct Case {
        int depth;
        int level;
    };
    for (const Case c : {Case{32, -8}, Case{24, -8}, Case{16, -5}, Case{8, -3}}) {
        resetSceneDriver();
        playerState.displayDepth = c.depth;
        ASSERT_TRUE(preparePictures());
        Image32 expectOverlay(*overlayPicture);
        const std::uint32_t state = expectOverlay.addDitherNoise(c.level, 0);
        Image32 expectInput(scenePicture->width - 25, scenePicture->height - 10, 0);
        copyRect(expectInput, 0, 0, *scenePicture, 15, 5, scenePicture->width - 11, scenePicture->height - 6);
        expectInput.addDitherNoise(c.level, state);
        const Image32& input = *SceneDriver::sceneInput;
        ASSERT_EQ(input.width, 745);
        ASSERT_EQ(input.height, 550);
        for (std::int64_t i = 0; i < input.pixelCount(); ++i)
            ASSERT_EQ(input.pixels[i], expectInput.pixels[i]) << c.depth;
        for (std::int64_t i = 0; i < expectOverlay.pixelCount(); ++i)
            ASSERT_EQ(SceneDriver::overlay->pixels[i], expectOverlay.pixels[i]) << c.depth;
        if (c.level == -8) {
            EXPECT_EQ(input.row(0)[0], scenePicture->row(5)[15]);
        }
    }
}

TEST_F(SceneDriverTest, DepthChangesPrepareAndRebuild) {
    playerState.displayDepth = 16;
    EXPECT_TRUE(frame());
    EXPECT_FALSE(preparePictures());  // same depth: nothing
    Image32* overlayCopy = SceneDriver::overlay;
    playerState.displayDepth = 32;
    EXPECT_TRUE(preparePictures());
    EXPECT_EQ(SceneDriver::overlay, overlayCopy);  // refreshed in place
    playerState.displayDepth = 16;
    EXPECT_TRUE(preparePictures());
    EXPECT_FALSE(preparePictures());
}

TEST_F(SceneDriverTest, RebuildKeepsTrackPositionsAndRedrawsTheSamePattern) {
    playerState.displayDepth = 16;
    frame();
    for (int i = 0; i < 5; ++i) {
        clock.nowMs += 250;
        frame();
    }
    Scene& scene = *SceneDriver::scene;
    const double lowerX = scene.layers[1]->trackX.position;
    const double upperY = scene.layers[2]->trackY.position;
    ASSERT_GT(lowerX, 2.0);
    const float firstPhase = scene.layers[1]->trackX.phases[0];
    const std::int32_t phaseStart = SceneDriver::phaseStartMs;

    playerState.displayDepth = 32;
    const std::uint32_t stepMsBefore = clock.nowMs;
    EXPECT_TRUE(frame());
    EXPECT_EQ(SceneDriver::scene, &scene);
    ASSERT_NE(SceneDriver::canvas, nullptr);
    EXPECT_EQ(SceneDriver::canvas, scene.canvas);
    // Positions went on from where they were (one 10 ms step further); random values restarted.
    const double dt = (clock.nowMs - stepMsBefore) * 0.001;
    EXPECT_DOUBLE_EQ(scene.layers[1]->trackX.position, dt * 2.0 + lowerX);
    EXPECT_DOUBLE_EQ(scene.layers[2]->trackY.position, dt * -1.0 + upperY);
    EXPECT_EQ(scene.layers[1]->trackX.phases[0], firstPhase);
    EXPECT_EQ(SceneDriver::phaseStartMs, phaseStart);  // the overlay timer is not restarted
    EXPECT_EQ(SceneDriver::sceneInput->row(0)[0], scenePicture->row(5)[15]);  // no noise at 32 bits
}

TEST_F(SceneDriverTest, InactiveWindowSleepsLongerAndIgnoresTheCursor) {
    frame();
    auto& pan = *SceneDriver::scene->layers[0]->pan;
    SceneDriver::steerFactorX = 2;
    SceneDriver::steerFactorY = 3;
    playerState.lastCursor = POINT{10, 10};
    clock.cursor = POINT{15, 8};
    playerState.appActive = 0;
    clock.sleeps.clear();
    frame();
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(clock.sleeps[0], 100u);
    EXPECT_EQ(playerState.lastCursor.x, 15);
    EXPECT_EQ(pan.pendingX, 0);

    // Active: the steering reaches slot 0's pan window (and is consumed by its step).
    playerState.appActive = 1;
    clock.cursor = POINT{20, 10};
    auto* probe = SceneDriver::scene->layers[1];
    const double before = probe->trackX.position;
    const DWORD t0 = clock.nowMs;
    frame();
    const double dt = (clock.nowMs - t0) * 0.001;
    // shift = -(5 * 2) = -10 px: every later layer's drift moves by +10 px.
    EXPECT_DOUBLE_EQ(probe->trackX.position, dt * 2.0 + before - (-10.0));
    EXPECT_EQ(pan.pendingX, 0);

    // An unreadable cursor leaves the steering at zero and the last position alone.
    clock.cursorReadable = false;
    const double again = probe->trackX.position;
    const DWORD t1 = clock.nowMs;
    frame();
    EXPECT_DOUBLE_EQ(probe->trackX.position, (clock.nowMs - t1) * 0.001 * 2.0 + again);
    EXPECT_EQ(playerState.lastCursor.x, 20);
}

// The canvas after `frames` frames fed the same clock: a fresh driver each time.
std::unique_ptr<Image32> runFrames(scenetest::VirtualClock& clock, int frames, DWORD startMs) {
    resetSceneDriver();
    playerState.overlayOn = 0;
    playerState.displayDepth = 16;
    clock.nowMs = startMs;
    for (int i = 0; i < frames; ++i) {
        clock.nowMs += static_cast<DWORD>(7 + (i * 13) % 40);
        advanceScene(preparePictures());
    }
    return std::make_unique<Image32>(*SceneDriver::canvas);
}

TEST_F(SceneDriverTest, SameClockReadingsGiveIdenticalCanvases) {
    const auto a = runFrames(clock, 40, 5000);
    const auto b = runFrames(clock, 40, 5000);
    ASSERT_EQ(a->pixelCount(), b->pixelCount());
    for (std::int64_t i = 0; i < a->pixelCount(); ++i) ASSERT_EQ(a->pixels[i], b->pixels[i]) << i;
    const auto c = runFrames(clock, 41, 5000);  // one frame more differs
    std::int64_t differ = 0;
    for (std::int64_t i = 0; i < a->pixelCount(); ++i) differ += a->pixels[i] != c->pixels[i];
    EXPECT_GT(differ, 0);
}

}  // namespace
