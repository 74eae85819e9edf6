// A fault soak's script: display faults and user input at random but seeded clock times, with
// the periods in which a refusal, a held display or a minimised window is in force.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/portable/headless.h"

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
};
inline constexpr int soakKindCount = 17;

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
    std::vector<SoakItem> items;  // by atMs
};

// Items of every kind at random gaps up to endMs, drawn from `seed` alone.
SoakScript makeSoakScript(std::uint32_t seed, DWORD endMs);

// The refusals: while one is in force the display may legitimately find no usable mode.
bool isRefusal(SoakKind kind);
// Faults the program recovers from by itself, after which frames must be presented again.
bool isRecoverable(SoakKind kind);

}  // namespace soak
