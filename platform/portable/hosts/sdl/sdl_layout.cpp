#include "platform/portable/hosts/sdl/sdl_layout.h"

#include <algorithm>
#include <cstdint>

namespace portable::sdl {

Placement fitKeepingAspect(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return Placement{};
    // Compare outputWidth / outputHeight with sourceWidth / sourceHeight in integers.
    const std::int64_t wideness = std::int64_t{outputWidth} * sourceHeight - std::int64_t{outputHeight} * sourceWidth;
    Placement p;
    if (wideness > 0) {  // the output is wider: bars left and right
        p.height = outputHeight;
        p.width = static_cast<int>(std::int64_t{outputHeight} * sourceWidth / sourceHeight);
    } else {             // taller, or the same shape: bars above and below
        p.width = outputWidth;
        p.height = static_cast<int>(std::int64_t{outputWidth} * sourceHeight / sourceWidth);
    }
    p.x = (outputWidth - p.width) / 2;
    p.y = (outputHeight - p.height) / 2;
    return p;
}

POINT placementToMode(const Placement& placement, int modeWidth, int modeHeight, int x, int y) {
    if (placement.width <= 0 || placement.height <= 0) return POINT{0, 0};
    const std::int64_t mx = std::int64_t{x - placement.x} * modeWidth / placement.width;
    const std::int64_t my = std::int64_t{y - placement.y} * modeHeight / placement.height;
    return POINT{static_cast<LONG>(std::clamp<std::int64_t>(mx, 0, std::max(modeWidth - 1, 0))),
                 static_cast<LONG>(std::clamp<std::int64_t>(my, 0, std::max(modeHeight - 1, 0)))};
}

POINT modeToPlacement(const Placement& placement, int modeWidth, int modeHeight, int x, int y) {
    if (modeWidth <= 0 || modeHeight <= 0) return POINT{placement.x, placement.y};
    // The centre of the window pixels that show display pixel (x, y).
    const std::int64_t wx = (std::int64_t{2 * x + 1} * placement.width) / (2 * modeWidth);
    const std::int64_t wy = (std::int64_t{2 * y + 1} * placement.height) / (2 * modeHeight);
    return POINT{static_cast<LONG>(placement.x + wx), static_cast<LONG>(placement.y + wy)};
}

}  // namespace portable::sdl
