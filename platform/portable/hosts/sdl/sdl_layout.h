// Where the presented picture goes in the host window, and the way back from window pixels to
// the layer's screen coordinates.
#pragma once

#include "platform/portable/types.h"

namespace portable::sdl {

struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle with the aspect of `sourceWidth` x `sourceHeight` that fits the output,
// centred (a full-screen mode the screen cannot switch to is shown scaled like this).
Placement fitKeepingAspect(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight);

// A window pixel inside `placement` mapped to the `modeWidth` x `modeHeight` display it shows;
// points outside land on the nearest edge.
POINT placementToMode(const Placement& placement, int modeWidth, int modeHeight, int x, int y);
// The inverse: a display point to the window pixel showing it.
POINT modeToPlacement(const Placement& placement, int modeWidth, int modeHeight, int x, int y);

}  // namespace portable::sdl
