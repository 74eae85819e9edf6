// A fault soak's script: display faults and user input at random but seeded clock times, with
// the periods in which a refusal, a held display or a minimised window is in force.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/portable/hosts/headless/headless.h"

namespace soak {

enum class SoakKind : std::uint8_t {
    // Display faults.
    LoseSurfaces,
    ChangeModeElsewhere,
    HoldDisplay,
    RefuseMode,
    RefuseWindowed,
    RefuseSurfaceKind,
    LockWithoutMemory,
    FlipStillDrawing,
    // Window events.
    MinimiseAndRestore,
    DeactivateAndActivate,
    // Keys and clicks.
    ToggleFullScreen,  // Alt+Enter
    StretchKey,        // S: stretch, toggle full screen
    CentreKey,         // T: no stretch, toggle full screen
    MosaicKey,         // M
    InfoLineKey,       // P
    OverlayKey,        // any other key
    OverlayClick,
    AboutBox,  // File > About, answered with the episode's answer
};
inline constexpr int soakKindCount = 18;

const char* soakKindName(SoakKind kind);

// One scripted item: in force from atMs until untilMs (the same for one-off items).
struct SoakItem {
    SoakKind kind = SoakKind::LoseSurfaces;
    DWORD atMs = 0;
    DWORD untilMs = 0;
    portable::DisplayMode mode{};
    portable::SurfaceKind surfaceKind = portable::SurfaceKind::Offscreen;
    int count = 1;
};

struct SoakScript {
    std::uint32_t seed = 0;
    DWORD endMs = 0;
    int desktopWidth = 1024;  // the user's desktop (its layout comes with the episode)
    int desktopHeight = 768;
    int aboutAnswer = 1;      // what the About box is answered with: its own answers or others
    std::vector<SoakItem> items;  // by atMs
};

// Items of every kind at random gaps up to endMs, a desktop size and an answer for the About box,
// drawn from `seed` alone. Desktops and modes go below the 720 x 540 picture, where part of the
// window still shows; answers include ones the box has no button for.
SoakScript makeSoakScript(std::uint32_t seed, DWORD endMs);

// The refusals: while one is in force the display may legitimately find no usable mode.
bool isRefusal(SoakKind kind);
// Faults the program recovers from by itself, after which frames must be presented again.
bool isRecoverable(SoakKind kind);

}  // namespace soak
