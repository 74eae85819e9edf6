/*
 * Turns one scene step into a presented frame. composeFrame asks the scene to advance, converts
 * the canvas into the shared work surface, and layers that surface and then the captions on the
 * back surface before presenting. The order matters, since a later layer covers what lies below
 * it. A status other than 0 from a drawing step ends the frame, so the present is skipped.
 */
#include "present/frame_composition.h"

#include "present/canvas_conversion.h"
#include "present/captions.h"
#include "present/display_device.h"
#include "present/offscreen_surface.h"
#include "scene/overlay_cycle.h"
#include "scene/scene_driver.h"
#include "shared/player_state.h"
#include "shared/shell_calls.h"

namespace {

int surfaceWidth(const OffscreenSurface* s) { return static_cast<int>(s->desc.dwWidth); }
int surfaceHeight(const OffscreenSurface* s) { return static_cast<int>(s->desc.dwHeight); }

// The work surface over the whole back surface, or at its centre on black.
HRESULT placeWorkSurface(DisplayDevice& display, const OffscreenSurface* work) {
    if (playerState.stretchToDisplay) return display.blitStretched(work);
    // Negative on a display smaller than the work surface. On 800 x 600 the 720 x 540 picture
    // lands at (40, 30); on 640 x 480 it is placed at (-40, -30) and blitAt cuts it to the visible
    // part.
    const int dx = playerState.displayWidth - surfaceWidth(work);
    const int dy = playerState.displayHeight - surfaceHeight(work);
    if (dx != 0 || dy != 0) {
        const HRESULT hr = display.fillBack(0);
        if (hr != 0) return hr;
    }
    return display.blitAt(dx / 2, dy / 2, work);
}

HRESULT placeCaptions(DisplayDevice& display) {
    const OffscreenSurface* site = playerState.siteCaption;
    const OffscreenSurface* title = playerState.titleCaption;
    if (!site || !title) return E_POINTER;
    const int bottom = playerState.displayHeight - captionMargin;
    // Both captions are measured up from one bottom line, so captions of different height end
    // level.
    HRESULT hr = display.blitAt(captionMargin, bottom - surfaceHeight(site), site);
    if (hr != 0) return hr;
    return display.blitAt(playerState.displayWidth - surfaceWidth(title) - captionMargin,
                          bottom - surfaceHeight(title), title);
}

}  // namespace

HRESULT composeFrame() {
    const bool rebuilt = preparePictures();
    if (!advanceScene(rebuilt)) return 0;  // the scene did not step: nothing new to show

    HRESULT hr = convertCanvas(SceneDriver::canvas);
    if (hr != 0) return hr;
    hr = shellCalls.updateInfoLine(false);
    if (hr != 0) return hr;

    DisplayDevice* display = playerState.display;
    const OffscreenSurface* work = playerState.workSurface;
    if (!display || !work) return E_POINTER;
    hr = placeWorkSurface(*display, work);
    if (hr != 0) return hr;
    hr = placeCaptions(*display);
    if (hr != 0) return hr;
    return display->present();
}
