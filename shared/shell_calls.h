// The presentation's two calls into the shell, which sits above it: closing the program after a
// full-screen toggle found no display it could set up (failAndClose, exit code 3) and drawing
// the info line into each composed frame (updateInfoLine). The shell names its own functions
// here as the program starts, before any display exists.
#pragma once

#include "platform/win32.h"

struct ShellCalls {
    void (*failAndClose)(HWND window, int code) = nullptr;
    HRESULT (*updateInfoLine)(bool reset) = nullptr;
};

extern ShellCalls shellCalls;
