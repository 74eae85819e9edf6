// The shell's side of the run modes (the record is shared/run_mode.h): reading a screen saver's
// command line, the start and the display of each mode, a preview following its pane, and the
// input rule at the main window.
#pragma once

#include "platform/win32.h"
#include "present/display_modes.h"
#include "shared/run_mode.h"

// What a screen saver's command line asks for: "/s", "/p HWND" (also "/p:HWND"), "/c" (also
// "/c:HWND"), or nothing. Case, "-" for "/" and blanks around the parts do not matter; the
// window number is decimal. A preview without a readable window number gets no window; anything
// not understood opens the settings.
RunMode screenSaverRunMode(const char* commandLine);

// Records the mode in PlayerState and, for every kind but the player, sets the stretch flag from
// it and starts in full screen (the preview counts as full screen though it is presented into
// its window). Where another program owns the input the picture keeps the active pace.
void applyRunModeAtStart(const RunMode& mode);

// The display for the running mode: the preview's window at its own size, otherwise the
// player's choice of window or full screen for the request. A screen saver takes the cursor's
// position after it as the reference for real mouse movement.
bool chooseDisplayForRunMode(HWND window, DisplayRequest request);

// Before each frame: a preview follows the size of the window it is drawn in. False when that
// window is gone (the program is closing) or its new size could not be set up (no display is
// left, so the next pass ends the program).
bool followTargetWindow(HWND window);

// The input rule at the main window's procedure: true when the message was taken (its result
// in `result`), false when the window handles it as the player does.
bool takeSaverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
