/*
 * Produces one frame of the animated picture and keeps its state between frames in SceneDriver and
 * playerState. The timer runs before the blend, which measures its fade from the phase start;
 * steering has to reach the pan window before the step uses it; and the blend comes last because
 * the step redraws the canvas. Callers must pass rebuild as true once sceneInput has been
 * replaced, since the bound pan window still points to the old picture.
 */
#include "scene/scene_driver.h"

#include <new>

#include "image/channel_blend.h"
#include "image/image32.h"
#include "platform/win32.h"
#include "scene/overlay_cycle.h"
#include "scene/pan_window.h"
#include "scene/picture_recipe.h"
#include "scene/scene.h"
#include "scene/scene_layer.h"
#include "shared/frame_clock.h"
#include "shared/player_state.h"

Scene* SceneDriver::scene = nullptr;
Image32* SceneDriver::canvas = nullptr;
Image32* SceneDriver::sceneInput = nullptr;
Image32* SceneDriver::overlay = nullptr;
int SceneDriver::lastDepth = 0;
ChannelBlend* SceneDriver::overlayBlend = nullptr;
std::int32_t SceneDriver::phaseStartMs = 0;
int SceneDriver::overlaySeen = 0;
bool SceneDriver::started = false;
bool SceneDriver::rebindPending = false;
double SceneDriver::panVelocityX = 0.0;
double SceneDriver::panVelocityY = 0.0;
int SceneDriver::steerFactorX = 0;
int SceneDriver::steerFactorY = 0;
std::int32_t SceneDriver::renderMs = 0;

namespace {

void paceFrame() {
    const int ms = frameSleepMs[playerState.appActive ? 0 : 1];
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

// The scene with the built-in composition, or null when memory runs out.
Scene* createScene() {
    auto* scene = new (std::nothrow) Scene;
    if (scene && composePicture(*scene)) return scene;
    delete scene;
    return nullptr;
}

// Binds the scene to the current input and publishes its canvas; false (nothing published) when
// memory runs out.
bool bindScene(Scene& scene) {
    // Dropping the old images first matters for the scratch pair: bind reuses existing ones, which
    // could have another picture's size.
    scene.detach();
    SceneDriver::canvas = nullptr;
    if (!scene.attach(SceneDriver::sceneInput, 0, 1)) return false;
    SceneDriver::canvas = scene.canvas;
    return true;
}

// True when a bound scene is ready to step. A build or a binding that runs out of memory is
// tried again on the next frame.
bool buildOrRebind(bool rebuild) {
    Scene*& scene = SceneDriver::scene;
    if (!scene) {
        Scene* made = createScene();
        // The scene is stored in SceneDriver only once bound, so a failed build leaves it null and
        // the next frame starts over.
        if (!made || !bindScene(*made)) {
            delete made;
            return false;
        }
        scene = made;
        SceneDriver::phaseStartMs = FrameClock::nowMs();
        return true;
    }
    // A failed binding leaves the flag set, so later frames retry even when rebuild is false.
    if (rebuild || SceneDriver::rebindPending) SceneDriver::rebindPending = !bindScene(*scene);
    return !SceneDriver::rebindPending;
}

// 30 whole seconds off, 8 on; a change of the flag from elsewhere starts a fresh phase.
void runOverlayTimer() {
    const std::int32_t now = FrameClock::nowMs();
    restartIfBehind(now, SceneDriver::phaseStartMs);  // the current phase begins again
    // Whole seconds: 29999 ms counts as 29 and keeps the overlay off, 30000 ms turns it on.
    const int elapsedSeconds = elapsedMs(now, SceneDriver::phaseStartMs) / 1000;
    const int limit = playerState.overlayOn ? overlayOnSeconds : overlayOffSeconds;
    // The second test protects a flag changed elsewhere: if it is switched on 20 s into the off
    // phase, the limit is already 8, and without the test the overlay would go off again at once.
    if (elapsedSeconds >= limit && SceneDriver::overlaySeen == playerState.overlayOn) {
        playerState.overlayOn = !playerState.overlayOn;
    }
    if (SceneDriver::overlaySeen != playerState.overlayOn) {
        SceneDriver::overlaySeen = playerState.overlayOn;
        SceneDriver::phaseStartMs = now;
    }
}

// Scaled, negated cursor movement since the last reading; zero while inactive or unreadable.
void readSteering(int& steerX, int& steerY) {
    steerX = 0;
    steerY = 0;
    POINT p{0, 0};
    if (!GetCursorPos(&p)) return;
    // 64-bit differences keep the product with the factor from overflowing; its low 32 bits are
    // then used. Moving from x 100 to 110 with factor 2 gives steerX -20.
    const std::int64_t dx = static_cast<std::int64_t>(p.x) - playerState.lastCursor.x;
    const std::int64_t dy = static_cast<std::int64_t>(p.y) - playerState.lastCursor.y;
    // Stored even while inactive, so movement made meanwhile does not arrive as one jump on
    // return.
    playerState.lastCursor = p;
    if (!playerState.appActive) return;
    steerX = static_cast<int>(static_cast<std::int32_t>(-(dx * SceneDriver::steerFactorX)));
    steerY = static_cast<int>(static_cast<std::int32_t>(-(dy * SceneDriver::steerFactorY)));
}

void steerFirstLayer(int steerX, int steerY) {
    SceneLayer* first = SceneDriver::scene->layers[0];
    if (first && first->pan) {
        first->pan->steer(SceneDriver::panVelocityX, SceneDriver::panVelocityY, steerX, steerY);
    }
}

void blendOverlayIfOn() {
    if (!playerState.overlayOn) return;
    const std::int32_t t1 = FrameClock::nowMs();
    // Relies on runOverlayTimer having restarted the phase: measured from the start of a finished
    // 30 s off phase, the weight would be (8 - 30) * 0.333, about -7.3.
    const double t = elapsedMs(FrameClock::nowMs(), SceneDriver::phaseStartMs) * 0.001;
    if (SceneDriver::canvas && SceneDriver::overlay) {
        blendOverlay(*SceneDriver::canvas, *SceneDriver::overlay, t, static_cast<double>(overlayOnSeconds));
    }
    SceneDriver::renderMs += elapsedMs(FrameClock::nowMs(), t1);
}

}  // namespace

bool advanceScene(bool rebuild) {
    if (!SceneDriver::started) {
        SceneDriver::started = true;
        SceneDriver::phaseStartMs = FrameClock::nowMs();
    }
    paceFrame();
    if (!buildOrRebind(rebuild)) return false;  // no scene to show this frame
    runOverlayTimer();
    int steerX = 0;
    int steerY = 0;
    readSteering(steerX, steerY);
    steerFirstLayer(steerX, steerY);
    const bool stepped = SceneDriver::scene->stepIfDue();
    SceneDriver::renderMs = SceneDriver::scene->renderMs;
    blendOverlayIfOn();
    return stepped;
}

void resetSceneDriver() {
    delete SceneDriver::scene;
    SceneDriver::scene = nullptr;
    // Only cleared, because the scene owned the canvas and has already freed it.
    SceneDriver::canvas = nullptr;
    delete SceneDriver::sceneInput;
    SceneDriver::sceneInput = nullptr;
    delete SceneDriver::overlay;
    SceneDriver::overlay = nullptr;
    SceneDriver::lastDepth = 0;
    delete SceneDriver::overlayBlend;
    SceneDriver::overlayBlend = nullptr;
    SceneDriver::phaseStartMs = 0;
    // If playerState.overlayOn is still set, the next timer run sees a difference and starts a
    // fresh phase.
    SceneDriver::overlaySeen = 0;
    SceneDriver::started = false;
    SceneDriver::rebindPending = false;
    SceneDriver::panVelocityX = 0.0;
    SceneDriver::panVelocityY = 0.0;
    SceneDriver::steerFactorX = 0;
    SceneDriver::steerFactorY = 0;
    SceneDriver::renderMs = 0;
}
