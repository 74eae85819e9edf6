#include "shell/program.h"

#include "pictures/embedded_pictures.h"
#include "resources/resource_ids.h"
#include "shared/frame_clock.h"
#include "shared/player_state.h"
#include "shared/shell_calls.h"
#include "shell/about_dialog.h"
#include "shell/build_strings.h"
#include "shell/error_box.h"
#include "shell/info_line.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"

namespace {
constexpr int startWidth = 720;
constexpr int startHeight = 540;

// The screen saver's settings: the About box, owned by the window that asked for it if any.
int showSettings(HINSTANCE instance, HWND owner) {
    if (!buildStrings()) return 1;  // out of memory before any window
    if (owner && !IsWindow(owner)) owner = nullptr;
    DialogBoxParamA(instance, MAKEINTRESOURCEA(aboutDialogResourceId), owner, aboutDialogProc, 0);
    return 0;
}

HRESULT createWindowFor(const RunMode& mode, HINSTANCE instance, int showCommand, HWND* window,
                        HACCEL* accelerators) {
    *accelerators = nullptr;
    if (mode.kind == RunKind::Preview) return createPreviewWindow(instance, mode.targetWindow, window);
    HACCEL loaded = nullptr;
    const HRESULT hr = createMainWindow(instance, showCommand, startWidth, startHeight, window, &loaded);
    // Only the player's keys become commands; elsewhere a key either ends the picture or is ignored.
    if (isPlayer(mode)) *accelerators = loaded;
    return hr;
}

}  // namespace

int runProgram(HINSTANCE instance, int showCommand, const RunMode& mode) {
    shellCalls = ShellCalls{&failAndClose, &updateInfoLine};  // the presentation's calls into the shell
    playerState.instance = instance;
    if (mode.kind == RunKind::Settings) return showSettings(instance, mode.targetWindow);
    const int failed = failureStatus(mode, 1);
    if (!loadEmbeddedPictures()) return failed;  // nothing to show: end silently before any window
    FrameClock::calibrate();
    if (!buildStrings()) return failed;  // out of memory before any window: end as silently
    playerState.displayWidth = startWidth;
    playerState.displayHeight = startHeight;
    applyRunModeAtStart(mode);

    HWND window = nullptr;
    HACCEL accelerators = nullptr;
    if (createWindowFor(mode, instance, showCommand, &window, &accelerators) != 0) return failed;
    if (!chooseDisplayForRunMode(window, DisplayRequest::Initial)) {
        failAndClose(window, 1);
        return failed;
    }
    return runMessageLoop(window, accelerators, failureStatus(mode, 2));
}
