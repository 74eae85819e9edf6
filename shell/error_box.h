// The one user-visible error: the display cannot be set up or keeps failing.
#pragma once

#include "platform/win32.h"

// Caption and text of the error box; the exit code follows "Exit Code " and a newline is added.
inline constexpr const char* errorBoxCaption = "Tavrelles Player";
inline constexpr const char* errorBoxFormat =
    "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code %i";

// Formats (wvsprintfA into 1,024 bytes), appends "\n" and shows a modal message box.
void showMessage(HWND owner, const char* caption, UINT kind, const char* format, ...);

// Destroys the display device, shows the error box with `code` when the program is windowed and
// code is above 0, and posts WM_CLOSE to the window.
void failAndClose(HWND window, int code);
