#include "shell/about_dialog.h"

#include "present/display_setup.h"
#include "resources/resource_ids.h"
#include "shared/player_state.h"

bool openWebLink(const char* address) {
    HINSTANCE result = ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
    // The shell's result is an integer in a handle: above 32 means success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK || id == IDCANCEL) {
                EndDialog(dialog, id);
                return TRUE;
            }
            if (id == aboutWebButtonId) {
                openWebLink(playerState.webLink.c_str());
                EndDialog(dialog, id);
                return TRUE;
            }
            return FALSE;
        }
        case WM_MOVE:
            // The main window's picture is shown again under the moved dialog.
            if (playerState.fullScreen == 0) presentAgain();
            return FALSE;
        default:
            return FALSE;
    }
}
