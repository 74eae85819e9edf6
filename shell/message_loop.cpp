#include "shell/message_loop.h"

#include "shared/player_state.h"
#include "shell/error_box.h"

int runMessageLoop(HWND window, HACCEL accelerators, int failedStatus) {
    MSG message;
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            const BOOL got = GetMessageA(&message, nullptr, 0, 0);
            if (got == 0) return static_cast<int>(message.wParam);  // the quit message
            if (got < 0) continue;
            // Esc, Alt+X and Alt+Enter become commands on key-down and are not dispatched.
            if (TranslateAcceleratorA(window, accelerators, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (playerState.windowShown) {
            if (framePump(window) < 0) {
                failAndClose(window, 2);
                return failedStatus;
            }
        } else {
            WaitMessage();  // minimised or hidden: no frames until something happens
        }
    }
}
