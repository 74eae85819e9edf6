// Zeroed DirectDraw description records with their size fields set, as every call taking one expects.
#pragma once

#include <cstring>

#include "platform/win32.h"

// The surface description holds a pointer, so its size is 124 bytes only in 32-bit builds: the size
// field always takes sizeof.
inline DDSURFACEDESC2 emptySurfaceDescription() {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    return d;
}

inline DDPIXELFORMAT emptyPixelFormat() {
    DDPIXELFORMAT f;
    std::memset(&f, 0, sizeof(f));
    f.dwSize = sizeof(f);  // 32 bytes
    return f;
}

// The blit effects record holds surface pointers too; its size field takes sizeof as well.
inline DDBLTFX emptyBlitEffects() {
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    return fx;
}
