#include "shell/win_main.h"

#include "pictures/embedded_pictures.h"
#include "present/display_modes.h"
#include "shell/build_strings.h"
#include "shell/error_box.h"
#include "shell/frame_clock.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/player_state.h"

namespace {
constexpr int startWidth = 720;
constexpr int startHeight = 540;
}  // namespace

// The previous instance and the command line are not used: the program takes no arguments.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    playerState.instance = instance;
    if (!loadEmbeddedPictures()) return 0;  // nothing to show: end silently before any window
    FrameClock::calibrate();
    if (!buildStrings()) return 0;  // out of memory before any window: end as silently
    playerState.displayWidth = startWidth;
    playerState.displayHeight = startHeight;

    HWND window = nullptr;
    HACCEL accelerators = nullptr;
    if (createMainWindow(instance, showCommand, startWidth, startHeight, &window, &accelerators) != 0) return 0;
    if (!chooseDisplayMode(window, DisplayRequest::Initial)) {
        failAndClose(window, 1);
        return 0;
    }
    return runMessageLoop(window, accelerators);
}
