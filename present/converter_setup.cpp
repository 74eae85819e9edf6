/*
 * Matches playerState's converter and display depth to the work surface's pixel format, then
 * rebuilds the conversion tables for that layout.
 */
#include "present/converter_setup.h"

#include "present/offscreen_surface.h"
#include "present/surface_description.h"
#include "shared/player_state.h"

HRESULT configureConverter() {
    DDPIXELFORMAT format = emptyPixelFormat();
    OffscreenSurface* work = playerState.workSurface;
    // A missing surface counts as a failed query, so both take the 32-bit fallback. hr is not
    // passed on: the caller then sees only the outcome of buildTables.
    const HRESULT hr = work && work->surface ? work->surface->GetPixelFormat(&format) : E_POINTER;
    if (hr != 0) {
        playerState.displayDepth = 32;
        playerState.converter.setStandard(32);
    } else {
        // The depth is kept unclamped (8 for a palette mode); the converter clamps its own copy.
        playerState.displayDepth = static_cast<int>(format.dwRGBBitCount);
        playerState.converter.setMasks(static_cast<int>(format.dwRGBBitCount), format.dwRBitMask,
                                       format.dwGBitMask, format.dwBBitMask);
    }
    return playerState.converter.buildTables() ? 0 : E_OUTOFMEMORY;
}
