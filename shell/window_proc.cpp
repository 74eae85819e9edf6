// mainWindowProc: window events, keys, clicks and commands of the main window.
#include "present/display_device.h"
#include "present/display_setup.h"
#include "shared/player_state.h"
#include "shell/alt_menu_key.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/run_mode.h"

namespace {

bool isMinimisedSize(WPARAM kind) { return kind == SIZE_MINIMIZED || kind == SIZE_MAXHIDE; }

// The system commands swallowed in full screen: no sizing, moving or maximising, and the monitor
// is not powered down.
bool isBlockedInFullScreen(WPARAM command) {
    return command == SC_SIZE || command == SC_MOVE || command == SC_MAXIMIZE || command == SC_MONITORPOWER;
}

// The window keeps its fixed size: minimum and maximum tracking size are both the framed size.
void fixTrackingSize(MINMAXINFO* limits) {
    const SIZE outer = framedWindowSize(playerState.displayWidth, playerState.displayHeight);
    limits->ptMinTrackSize.x = outer.cx;
    limits->ptMinTrackSize.y = outer.cy;
    limits->ptMaxTrackSize.x = outer.cx;
    limits->ptMaxTrackSize.y = outer.cy;
}

}  // namespace

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT taken = 0;
    if (takeSaverMessage(window, message, wParam, lParam, taken)) return taken;
    switch (message) {
        case WM_DESTROY:
            releaseDisplay();
            PostQuitMessage(0);
            return 0;
        case WM_MOVE:
            if (playerState.display) {
                playerState.display->updateScreenRect();
                presentAgain();
            }
            return 0;
        case WM_SIZE:
            playerState.windowShown = isMinimisedSize(wParam) ? 0 : 1;
            if (playerState.display) playerState.display->updateScreenRect();
            break;
        case WM_ACTIVATE:
            playerState.appActive = LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 ? 1 : 0;
            if (LOWORD(wParam) == WA_INACTIVE) altMenuKey.interrupt();
            break;
        case WM_GETMINMAXINFO:
            if (playerState.fullScreen == 0 && lParam != 0) {
                fixTrackingSize(reinterpret_cast<MINMAXINFO*>(lParam));
                return 0;
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            altMenuKey.keyDown(message == WM_SYSKEYDOWN, wParam, lParam);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Alt's release never reaches the default procedure: the menu opens here, and only
            // after a lone press (see alt_menu_key.h).
            if (wParam == VK_MENU) {
                if (altMenuKey.release()) SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
                return 0;
            }
            if (message == WM_KEYUP) handleKeyUp(window, wParam);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            altMenuKey.interrupt();
            playerState.overlayOn = !playerState.overlayOn;
            break;
        case WM_COMMAND:
            if (HIWORD(wParam) == 1) altMenuKey.interrupt();  // an accelerator took a key-down
            if (handleCommand(window, LOWORD(wParam))) return 0;
            break;
        case WM_SYSCOMMAND:
            if (playerState.fullScreen == 1 && isBlockedInFullScreen(wParam)) return 1;
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
