// Choosing the display: window or full screen, with a fixed fallback order of modes.
#pragma once

#include "platform/win32.h"

// What chooseDisplayMode is asked to do.
enum class DisplayRequest : int {
    Toggle = 0,       // switch between window and full screen
    Initial = 1,      // first set-up at start
    Reestablish = 2,  // set the current kind up again after someone else changed the mode
};

struct DesktopMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // planes x bits per pixel
};

// The desktop's current mode, from the desktop window's device context.
DesktopMode queryDesktopMode();

// Tries each kind of display at most once, starting with the kind PlayerState::fullScreen names
// (after inverting it for a toggle): the window at 720 x 540; full screen in the desktop mode
// (only above 8 bits per pixel), then 800 x 600 x 32, then 800 x 600 x 16. False when nothing
// could be set up; a failed toggle also closes the program with exit code 3.
bool chooseDisplayMode(HWND window, DisplayRequest request);
