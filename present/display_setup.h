// Setting up and tearing down every display object for one mode: the device, the work surface,
// the converter and the two captions; and recovering them after lost surfaces.
#pragma once

#include "platform/win32.h"

// Size of the work surface the canvas is converted into.
inline constexpr int workSurfaceWidth = 720;
inline constexpr int workSurfaceHeight = 540;

// Where full screen parks the cursor: 60 pixels left of the right edge, 20 above the bottom.
POINT parkedCursorPosition(int displayWidth, int displayHeight);

// Releases everything, then builds the device for the mode (full screen in the desktop's own
// mode when useDesktopMode is set), the work surface, the converter and the captions.
HRESULT setUpDisplay(HWND window, bool fullScreen, int width, int height, int depth, bool useDesktopMode);
// Releases everything, then builds the device for windowed presentation into the window's client
// area at its own size, which becomes the display size (the window is left as it is), and the
// work surface, the converter and the captions.
HRESULT setUpDisplayInWindow(HWND window);
// Releases the captions, the work surface and the device.
void releaseDisplay();
// After lost surfaces: restores all of them, clears the work surface and redraws the captions.
HRESULT restoreSurfaces();
// Presents the back surface once more (the window or the About dialog moved).
void presentAgain();
