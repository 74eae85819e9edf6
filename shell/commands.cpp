/*
 * Turns menu commands and released keys into changes of the running program. handleCommand reports
 * whether the command was one of its own, so a caller can pass others on, while handleKeyUp works
 * mainly by changing switches in playerState. Both go through chooseDisplayMode when the display
 * itself has to change.
 */
#include "shell/commands.h"

#include "present/canvas_conversion.h"
#include "present/display_modes.h"
#include "resources/resource_ids.h"
#include "shared/player_state.h"
#include "shell/about_dialog.h"
#include "shell/info_line.h"

int nextDisplayStyle(int style) {
    const int next = style + 1;
    return next >= displayStyleCount ? displayPicture : next;
}

bool handleCommand(HWND window, int command) {
    switch (command) {
        case commandAbout:
            // The dialog is modal and runs its own message loop, so runMessageLoop pumps no frames
            // until it closes.
            DialogBoxParamA(playerState.instance, MAKEINTRESOURCEA(aboutDialogResourceId), window,
                            aboutDialogProc, 0);
            return true;
        case commandExit:
            // Posted, not sent: this handler returns before the window starts to close.
            PostMessageA(window, WM_CLOSE, 0, 0);
            return true;
        case commandToggleFullScreen:
            chooseDisplayMode(window, DisplayRequest::Toggle);
            return true;
        case commandWebPage:
            openWebLink(playerState.webLink.c_str());
            return true;
        default:
            return false;
    }
}

void handleKeyUp(HWND window, WPARAM virtualKey) {
    switch (virtualKey) {
        case VK_RETURN:
        case VK_MENU:
        case VK_ESCAPE:
            return;  // their work is done by the accelerators on key-down
        case 'M':
            playerState.displayStyle = nextDisplayStyle(playerState.displayStyle);
            return;
        case 'P':
            playerState.infoLineOn = !playerState.infoLineOn;
            if (playerState.infoLineOn)
                updateInfoLine(true);  // a fresh measuring interval
            else
                clearWorkSurface();  // blank the last text once
            return;
        case 'S':
            // S and T request the same toggle and differ in this flag, which is stored before the
            // mode change begins.
            playerState.stretchToDisplay = 1;
            chooseDisplayMode(window, DisplayRequest::Toggle);
            return;
        case 'T':
            playerState.stretchToDisplay = 0;
            chooseDisplayMode(window, DisplayRequest::Toggle);
            return;
        default:
            playerState.overlayOn = !playerState.overlayOn;
            return;
    }
}
