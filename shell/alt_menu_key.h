// The menu that Alt opens when it is pressed and released on its own.
//
// The main window decides this itself instead of leaving Alt's release to the default window
// procedure: some systems' default procedure judges "Alt alone" only from the key messages it is
// handed, and the accelerator table takes the Enter of Alt+Enter (and the X of Alt+X) before any
// window procedure sees it. Releasing Alt after Alt+Enter would then open the menu bar, whose
// modal loop stops the animation until Esc. F10 is no accelerator, so the default procedure
// sees all of its keys and keeps opening the menu for it.
#pragma once

#include "platform/win32.h"

class AltMenuKey {
public:
    // A key went down: WM_SYSKEYDOWN (`systemKey`) or WM_KEYDOWN, with its key data. Alt going
    // down as a system key (no Ctrl held) starts a lone press; its auto-repeats keep it; any
    // other key ends it.
    void keyDown(bool systemKey, WPARAM virtualKey, LPARAM keyData);
    // Something other than a key message came between Alt's press and its release: an
    // accelerator took a key, a mouse button went down, or the window lost the keyboard.
    void interrupt() { alone_ = false; }
    // Alt went up: true when it was pressed and released with nothing between (open the menu).
    bool release();

private:
    bool alone_ = false;
};

// The main window's Alt key (one keyboard, one main window).
extern AltMenuKey altMenuKey;
