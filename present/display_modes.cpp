/*
 * Picks a kind of display, window or full screen, and falls back to the other when it cannot be
 * set up. chooseDisplayMode reads the desktop mode once, records the window's rectangle in
 * playerState, then hands over to one helper per kind; each helper stores the display size in
 * playerState and calls setUpDisplay. The flag playerState.fullScreen carries the choice from
 * round to round and names the kind in use on success.
 */
#include "present/display_modes.h"

#include "present/display_setup.h"
#include "shared/player_state.h"
#include "shared/shell_calls.h"

namespace {

// The window's client size, whatever the desktop.
constexpr int windowedWidth = 720;
constexpr int windowedHeight = 540;

// The fixed full-screen modes tried after the desktop's own, in this order.
struct FixedMode {
    int width, height, depth;
};
constexpr FixedMode fixedFullScreenModes[] = {{800, 600, 32}, {800, 600, 16}};

// A palette desktop cannot show the converted picture, so its own mode is never used.
constexpr int paletteDepth = 8;

bool tryWindowed(HWND window, const DesktopMode& desktop) {
    playerState.displayWidth = windowedWidth;
    playerState.displayHeight = windowedHeight;
    if (FAILED(setUpDisplay(window, false, windowedWidth, windowedHeight, desktop.bitsPerPixel, false)))
        return false;
    const RECT& saved = playerState.savedWindowRect;
    // Setting up changed the window's size, so the rectangle saved by chooseDisplayMode is put
    // back, outer size and place together.
    MoveWindow(window, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top, TRUE);
    return true;
}

bool tryFullScreen(HWND window, const DesktopMode& desktop) {
    if (desktop.bitsPerPixel > paletteDepth) {
        playerState.displayWidth = desktop.width;
        playerState.displayHeight = desktop.height;
        if (SUCCEEDED(setUpDisplay(window, true, desktop.width, desktop.height, desktop.bitsPerPixel, true)))
            return true;
    }
    // setUpDisplay releases the remains of the attempt before, so no cleanup is needed between
    // modes.
    for (const FixedMode& mode : fixedFullScreenModes) {
        playerState.displayWidth = mode.width;
        playerState.displayHeight = mode.height;
        if (SUCCEEDED(setUpDisplay(window, true, mode.width, mode.height, mode.depth, false))) return true;
    }
    return false;
}

}  // namespace

DesktopMode queryDesktopMode() {
    DesktopMode mode;
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (!dc) return mode;
    mode.width = GetDeviceCaps(dc, HORZRES);
    mode.height = GetDeviceCaps(dc, VERTRES);
    mode.bitsPerPixel = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(desktop, dc);
    return mode;
}

bool chooseDisplayMode(HWND window, DisplayRequest request) {
    const DesktopMode desktop = queryDesktopMode();
    RECT& saved = playerState.savedWindowRect;
    // Has to run before the toggle below: the rectangle is worth keeping only while the window is
    // still a window. Leaving full screen therefore uses the one saved earlier.
    if (playerState.fullScreen == 0 || request == DisplayRequest::Initial) GetWindowRect(window, &saved);
    // Keeps the size but moves the window to the origin: (100, 80)-(836, 659) becomes (0, 0)-(736,
    // 579).
    if (request == DisplayRequest::Reestablish) saved = RECT{0, 0, saved.right - saved.left, saved.bottom - saved.top};
    if (request == DisplayRequest::Toggle) playerState.fullScreen = !playerState.fullScreen;

    // Each failed kind inverts the flag once, so after two failures it is back where it started.
    bool triedWindowed = false;
    bool triedFullScreen = false;
    for (;;) {
        if (playerState.fullScreen == 0) {
            if (triedWindowed) break;
            triedWindowed = true;
            if (tryWindowed(window, desktop)) return true;
            playerState.fullScreen = 1;
        } else {
            if (triedFullScreen) break;
            triedFullScreen = true;
            if (tryFullScreen(window, desktop)) return true;
            playerState.fullScreen = 0;
        }
    }
    if (request == DisplayRequest::Toggle) shellCalls.failAndClose(window, 3);
    return false;
}
