#include "shell/win_main.h"

#include "shell/program.h"

// The player. The previous instance and the command line are not used: it takes no arguments.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return runProgram(instance, showCommand, RunMode{});
}
