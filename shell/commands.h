// Menu commands and single-key switches of the main window.
#pragma once

#include "platform/win32.h"

// The display style after M: 0 -> 1 -> 2 -> 3 -> 4 -> 0.
int nextDisplayStyle(int style);

// WM_COMMAND: About, Exit, Toggle Full-Screen, the web page. True when the command was handled.
bool handleCommand(HWND window, int command);

// WM_KEYUP: M, P, S, T and the overlay toggle on any other key except Enter, Alt and Esc.
void handleKeyUp(HWND window, WPARAM virtualKey);
