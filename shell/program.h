// The program's run from start to end, for each way it can be started (RunMode). The entries
// (WinMain of the player and of the screen saver, the Linux entries) call it.
#pragma once

#include "platform/win32.h"
#include "shell/run_mode.h"

// Start-up, the message loop and the end, and the status the process ends with.
int runProgram(HINSTANCE instance, int showCommand, const RunMode& mode);
