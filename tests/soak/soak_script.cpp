#include "tests/soak/soak_script.h"

#include <algorithm>
#include <random>

#include "platform/win32.h"

namespace soak {

namespace {

using portable::DisplayMode;
using portable::PixelLayout;
using portable::SurfaceKind;

// Modes another program may set, and modes the display may refuse: the desktop's own, the two
// fixed full-screen fallbacks, and modes smaller than the 720 x 540 canvas (some listed, some
// not), none so small that a window at its corner shows nothing.
const DisplayMode soakModes[] = {
    {1024, 768, PixelLayout::Xrgb8888, 60}, {1024, 768, PixelLayout::Rgb565, 60},
    {800, 600, PixelLayout::Xrgb8888, 60},  {800, 600, PixelLayout::Rgb565, 60},
    {640, 480, PixelLayout::Xrgb8888, 60},  {640, 480, PixelLayout::Rgb888, 60},
    {320, 240, PixelLayout::Rgb565, 60},    {1600, 64, PixelLayout::Xrgb8888, 60},
};
constexpr std::uint32_t soakModeCount = sizeof(soakModes) / sizeof(soakModes[0]);

// Desktops, the usual size more often than the small ones.
struct DesktopSize {
    int width, height;
};
const DesktopSize soakDesktops[] = {{1024, 768}, {1024, 768}, {1024, 768}, {800, 600}, {640, 480}, {320, 240}};
constexpr std::uint32_t soakDesktopCount = sizeof(soakDesktops) / sizeof(soakDesktops[0]);

// The About box's own answers (OK, Cancel, its site button) and ones it has no button for.
const int soakAnswers[] = {IDOK, IDCANCEL, 1004, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, 99, 0xFFFF};
constexpr std::uint32_t soakAnswerCount = sizeof(soakAnswers) / sizeof(soakAnswers[0]);

const SurfaceKind soakSurfaceKinds[] = {SurfaceKind::WindowedPrimary, SurfaceKind::FlipChain,
                                        SurfaceKind::OffscreenVideo, SurfaceKind::OffscreenSystem,
                                        SurfaceKind::Offscreen};

// How often each kind is drawn, out of the sum: refusals rarer, since each may end a run.
constexpr int kindWeights[soakKindCount] = {
    8,  // LoseSurfaces
    5,  // ChangeModeElsewhere
    5,  // HoldDisplay
    2,  // RefuseMode
    1,  // RefuseWindowed
    2,  // RefuseSurfaceKind
    6,  // LockWithoutMemory
    6,  // FlipStillDrawing
    3,  // MinimiseAndRestore
    3,  // DeactivateAndActivate
    4,  // ToggleFullScreen
    3,  // StretchKey
    3,  // CentreKey
    4,  // MosaicKey
    3,  // InfoLineKey
    3,  // OverlayKey
    3,  // OverlayClick
    2,  // AboutBox
};

class Draw {
public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}
    // A value in [low, high], the same on every standard library.
    std::uint32_t between(std::uint32_t low, std::uint32_t high) {
        return low + static_cast<std::uint32_t>(engine_() % (std::uint64_t{high} - low + 1));
    }
    SoakKind kind() {
        int total = 0;
        for (int w : kindWeights) total += w;
        int pick = static_cast<int>(between(0, static_cast<std::uint32_t>(total - 1)));
        for (int k = 0; k < soakKindCount; ++k) {
            if (pick < kindWeights[k]) return static_cast<SoakKind>(k);
            pick -= kindWeights[k];
        }
        return SoakKind::LoseSurfaces;
    }

private:
    std::mt19937 engine_;
};

}  // namespace

const char* soakKindName(SoakKind kind) {
    static const char* const names[soakKindCount] = {
        "lose-surfaces", "change-mode-elsewhere", "hold-display", "refuse-mode", "refuse-windowed",
        "refuse-surface-kind", "lock-without-memory", "flip-still-drawing", "minimise-and-restore",
        "deactivate-and-activate", "alt-enter", "key-s", "key-t", "key-m", "key-p", "key-o", "click", "about-box"};
    return names[static_cast<int>(kind)];
}

bool isRefusal(SoakKind kind) {
    return kind == SoakKind::RefuseMode || kind == SoakKind::RefuseWindowed || kind == SoakKind::RefuseSurfaceKind;
}

bool isRecoverable(SoakKind kind) {
    switch (kind) {
        case SoakKind::LoseSurfaces:
        case SoakKind::ChangeModeElsewhere:
        case SoakKind::HoldDisplay:
        case SoakKind::LockWithoutMemory:
        case SoakKind::FlipStillDrawing:
        case SoakKind::MinimiseAndRestore:
            return true;
        default:
            return false;
    }
}

SoakScript makeSoakScript(std::uint32_t seed, DWORD endMs) {
    SoakScript script;
    script.seed = seed;
    script.endMs = endMs;
    Draw draw(seed);
    const DesktopSize desktop = soakDesktops[draw.between(0, soakDesktopCount - 1)];
    script.desktopWidth = desktop.width;
    script.desktopHeight = desktop.height;
    script.aboutAnswer = soakAnswers[draw.between(0, soakAnswerCount - 1)];
    // The first item comes after the first frames, so that start-up itself is not refused.
    DWORD t = 200 + draw.between(0, 200);
    while (t + 100 < endMs) {
        SoakItem item;
        item.kind = draw.kind();
        item.atMs = t;
        item.untilMs = t;
        switch (item.kind) {
            case SoakKind::ChangeModeElsewhere:
                item.mode = soakModes[draw.between(0, soakModeCount - 1)];
                break;
            case SoakKind::HoldDisplay:
                item.untilMs = t + draw.between(20, 400);
                break;
            case SoakKind::RefuseMode:
                item.mode = soakModes[draw.between(0, soakModeCount - 1)];
                item.untilMs = t + draw.between(50, 800);
                break;
            case SoakKind::RefuseWindowed:
                item.untilMs = t + draw.between(50, 600);
                break;
            case SoakKind::RefuseSurfaceKind:
                item.surfaceKind = soakSurfaceKinds[draw.between(0, 4)];
                item.untilMs = t + draw.between(50, 800);
                break;
            case SoakKind::LockWithoutMemory:
            case SoakKind::FlipStillDrawing:
                item.count = static_cast<int>(draw.between(1, 6));
                break;
            case SoakKind::MinimiseAndRestore:
            case SoakKind::DeactivateAndActivate:
                item.untilMs = t + draw.between(30, 600);
                break;
            default:
                break;
        }
        script.items.push_back(item);
        t += draw.between(20, 450);
    }
    return script;
}

}  // namespace soak
