// The per-frame scene driver and the state it keeps for the life of the process.
#pragma once

#include <cstdint>

class ChannelBlend;
class Image32;
class Scene;

struct SceneDriver {
    static Scene* scene;                // null until the first advanceScene
    static Image32* canvas;             // the scene's canvas as published; null during a rebuild
    static Image32* sceneInput;         // owned: the cropped, dithered scene picture
    static Image32* overlay;            // owned: the dithered copy of the overlay picture
    static int lastDepth;               // display depth the pictures were prepared for
    static ChannelBlend* overlayBlend;  // owned; created by the first overlay blend
    static std::int32_t phaseStartMs;   // start of the current overlay phase (off or on)
    static int overlaySeen;             // overlay flag as the timer saw it last
    static bool started;                // the first advanceScene has run
    static bool rebindPending;          // the last binding ran out of memory: bind again next frame
    static double panVelocityX;         // drift handed to slot 0's pan window
    static double panVelocityY;
    static int steerFactorX;  // cursor movement scale for slot 0's pan window
    static int steerFactorY;
    static std::int32_t renderMs;  // cost of the last frame: scene step plus overlay blend
};

// Overlay phases: 30 s off, 8 s on.
inline constexpr int overlayOffSeconds = 30;
inline constexpr int overlayOnSeconds = 8;

// One frame: pace, build or rebind the scene, run the overlay timer, steer, step, blend the
// overlay. Returns whether the scene stepped (a frame is shown only then); a scene that could not
// be built or bound for want of memory does not step, and the next frame tries again.
bool advanceScene(bool rebuild);
// Destroys the scene and the prepared pictures and puts every driver value back to its start.
void resetSceneDriver();
