#include "present/display_device.h"
#include "present/display_modes.h"
#include "present/display_setup.h"
#include "present/frame_composition.h"
#include "shared/player_state.h"
#include "shell/message_loop.h"
#include "shell/run_mode.h"

namespace {
// Pause while another program holds the display, before the next idle pass retries.
constexpr DWORD displayBusySleepMs = 10;
}

int framePump(HWND window) {
    // First, as it may set the display up anew for the size of the window drawn in.
    if (!followTargetWindow(window)) return 0;  // that window went away, or its new size failed
    DisplayDevice* display = playerState.display;
    // No display object is left after every mode failed to come back: nothing can be shown.
    if (!display || !display->ddraw) return E_POINTER;

    const HRESULT level = display->ddraw->TestCooperativeLevel();
    if (FAILED(level)) {
        switch (level) {
            case DDERR_NOEXCLUSIVEMODE:
            case DDERR_EXCLUSIVEMODEALREADYSET:
                Sleep(displayBusySleepMs);
                return 0;
            case DDERR_WRONGMODE:
                if (chooseDisplayForRunMode(window, DisplayRequest::Reestablish)) return 0;
                // No mode came back: drop what the last attempt left, so that the next pass finds
                // no display and ends the program instead of retrying without pause.
                releaseDisplay();
                return 1;
            default:
                return level;
        }
    }

    const HRESULT hr = composeFrame();
    if (hr == DDERR_SURFACELOST) {
        restoreSurfaces();  // the picture comes back with the next frame
        return 0;
    }
    return FAILED(hr) ? hr : 0;
}
