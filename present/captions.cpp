/*
 * Builds and paints the two caption surfaces from the texts in playerState. createCaptionSurfaces
 * has to succeed first: it makes the surfaces and sets their transparent colour, but in black on
 * black, so no letters show until drawCaptions repaints them. Both stop at the first failing
 * creation or drawing.
 */
#include "present/captions.h"

#include "present/display_device.h"
#include "present/offscreen_surface.h"
#include "shared/player_state.h"

namespace {
constexpr COLORREF black = 0;
}

HRESULT createCaptionSurfaces() {
    DisplayDevice* display = playerState.display;
    if (!display) return E_POINTER;
    HRESULT hr = display->createTextSurface(playerState.siteLabel.c_str(), nullptr, black, black,
                                            &playerState.siteCaption);
    if (hr != 0) return hr;
    hr = display->createTextSurface(playerState.captionText.c_str(), nullptr, black, black,
                                    &playerState.titleCaption);
    if (hr != 0) return hr;
    playerState.siteCaption->setColorKey(black);
    return playerState.titleCaption->setColorKey(black);
}

HRESULT drawCaptions() {
    // Checked together, so that one missing surface leaves the other undrawn as well.
    if (!playerState.siteCaption || !playerState.titleCaption) return E_POINTER;
    HRESULT hr = playerState.siteCaption->drawText(nullptr, playerState.siteLabel.c_str(), 0, 0, black,
                                                   captionColor);
    if (hr != 0) return hr;
    return playerState.titleCaption->drawText(nullptr, playerState.captionText.c_str(), 0, 0, black,
                                              captionColor);
}
