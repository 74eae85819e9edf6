// The message loop with its idle-time frame pump.
#pragma once

#include "platform/win32.h"

// One frame when the queue is empty: 0 or 1 to keep running, negative to stop with exit code 2.
int framePump(HWND window);

// Runs until the quit message and returns its wParam; a failing frame pump ends it through the
// error box (exit code 2) and returns `failedStatus`.
int runMessageLoop(HWND window, HACCEL accelerators, int failedStatus);
