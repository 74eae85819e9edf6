#include "present/display_setup.h"

#include <new>

#include "present/canvas_conversion.h"
#include "present/captions.h"
#include "present/converter_setup.h"
#include "present/display_device.h"
#include "present/offscreen_surface.h"
#include "resources/resource_ids.h"
#include "shared/player_state.h"

namespace {

void destroySurface(OffscreenSurface*& surface) {
    if (!surface) return;
    surface->release();
    delete surface;
    surface = nullptr;
}

void setWindowStyleBits(HWND window, DWORD set, DWORD cleared) {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>((style & ~cleared) | set));
}

// Gives the window `menu` (or none) and destroys the menu it had: a menu taken off a window is
// no longer the window's to destroy when the window goes.
void replaceMenu(HWND window, HMENU menu) {
    HMENU previous = GetMenu(window);
    SetMenu(window, menu);
    if (previous && previous != menu) DestroyMenu(previous);
}

// The work surface lives in video memory when possible, else in system memory.
HRESULT createWorkSurface(DisplayDevice& display) {
    OffscreenSurface* work = nullptr;
    HRESULT hr = display.createSurface(workSurfaceWidth, workSurfaceHeight, DDSCAPS_VIDEOMEMORY, &work);
    if (FAILED(hr)) hr = display.createSurface(workSurfaceWidth, workSurfaceHeight, DDSCAPS_SYSTEMMEMORY, &work);
    if (FAILED(hr)) return hr;
    work->clear();
    playerState.workSurface = work;
    return hr;
}

// Releases every display object and puts a new, empty device in their place (null when it
// cannot be made).
DisplayDevice* replaceDisplay() {
    releaseDisplay();
    DisplayDevice* display = new (std::nothrow) DisplayDevice;
    playerState.display = display;
    return display;
}

// What every set-up does once the device stands and its surfaces are blank: the cursor's
// reference, the work surface, the converter and the captions.
HRESULT finishSetUp(DisplayDevice& display) {
    // The scene's cursor motion restarts from where the cursor is now.
    GetCursorPos(&playerState.lastCursor);

    HRESULT hr = createWorkSurface(display);
    if (FAILED(hr)) return hr;
    hr = configureConverter();
    if (FAILED(hr)) return hr;
    clearWorkSurface();
    hr = createCaptionSurfaces();
    if (FAILED(hr)) return hr;
    hr = drawCaptions();
    return FAILED(hr) ? hr : 0;
}

}  // namespace

POINT parkedCursorPosition(int displayWidth, int displayHeight) {
    return POINT{displayWidth - 60, displayHeight - 20};
}

HRESULT setUpDisplay(HWND window, bool fullScreen, int width, int height, int depth, bool useDesktopMode) {
    DisplayDevice* display = replaceDisplay();
    if (!display) return E_FAIL;

    const HRESULT made = !fullScreen      ? display->createWindowed(window, width, height)
                         : useDesktopMode ? display->createFullScreenDesktop(window)
                                          : display->createFullScreen(window, width, height, depth);
    if (FAILED(made)) return made;
    // New surfaces hold whatever their memory held. They are cleared before the window's menu and
    // style change: that moves the client area, and the move presents the back surface again.
    if (fullScreen) clearSurfaceMemory(display->primary);
    clearSurfaceMemory(display->back);

    if (fullScreen) {
        if (useDesktopMode) {
            // The desktop's size was read before the old display let go of its mode, which can
            // bring another mode back: lay frames out for the mode the display really has now.
            width = display->screenRect.right - display->screenRect.left;
            height = display->screenRect.bottom - display->screenRect.top;
            playerState.displayWidth = width;
            playerState.displayHeight = height;
        }
        // Full screen: no menu, no system menu, the cursor parked near the bottom-right corner.
        replaceMenu(window, nullptr);
        setWindowStyleBits(window, 0, WS_SYSMENU);
        const POINT parked = parkedCursorPosition(width, height);
        SetCursorPos(parked.x, parked.y);
    } else {
        // Windowed: the system menu and the menu come back.
        setWindowStyleBits(window, WS_SYSMENU, 0);
        const HMENU menu = LoadMenuA(playerState.instance, MAKEINTRESOURCEA(menuResourceId));
        if (!menu) return E_FAIL;  // a window without its menu counts as a failed set-up
        replaceMenu(window, menu);
    }
    return finishSetUp(*display);
}

HRESULT setUpDisplayInWindow(HWND window) {
    DisplayDevice* display = replaceDisplay();
    if (!display) return E_FAIL;
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    playerState.displayWidth = width;
    playerState.displayHeight = height;
    const HRESULT hr = display->createInWindow(window, width, height);
    if (FAILED(hr)) return hr;
    clearSurfaceMemory(display->back);  // new surfaces hold whatever their memory held
    return finishSetUp(*display);
}

void releaseDisplay() {
    destroySurface(playerState.titleCaption);
    destroySurface(playerState.siteCaption);
    destroySurface(playerState.workSurface);
    delete playerState.display;  // runs DisplayDevice::releaseAll
    playerState.display = nullptr;
}

HRESULT restoreSurfaces() {
    DisplayDevice* display = playerState.display;
    if (!display || !display->ddraw) return E_POINTER;
    HRESULT hr = display->ddraw->RestoreAllSurfaces();
    if (FAILED(hr)) return hr;
    // Surface memory does not survive a restore: blank the picture, redraw the caption texts.
    // The surfaces a present can show are blanked too: a move of the window presents the back
    // surface before the next frame, and in full screen a flip brings the front one back.
    if (!display->windowed) clearSurfaceMemory(display->primary);
    clearSurfaceMemory(display->back);
    clearWorkSurface();
    hr = drawCaptions();
    return FAILED(hr) ? hr : 0;
}

void presentAgain() {
    if (playerState.display) playerState.display->present();
}
