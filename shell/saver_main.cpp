// The screen saver's entry (tavrelle.scr): the same program, started by the system with "/s" to
// run, "/p HWND" to draw into the settings' preview pane, "/c" or nothing for its settings.
// Only the screen saver's executable is built from this file; the player's entry is win_main.cpp.
#include "shell/program.h"
#include "shell/win_main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    return runProgram(instance, showCommand, screenSaverRunMode(commandLine));
}
