// How the program was started: as the player, or as an ambient picture — a screen saver, the
// picture in a screen saver's preview pane, or full screen on a display that a host makes of a
// window belonging to someone else (the desktop background, an X screen saver's window).
//
// This record holds everything that differs from the player: the display kind and stretch flag
// at start, the window the picture goes into, whether the accelerators work, and what input
// does (the player's keys and clicks; the first key, click or real mouse movement ends a screen
// saver; nothing at all where the input belongs to another program). PlayerState carries it;
// the shell's shell/run_mode.h reads command lines into it and acts on it.
#pragma once

#include "platform/win32.h"

enum class RunKind : int {
    Player,       // the window and everything a person can do with it
    ScreenSaver,  // full screen until the first key, click or real mouse movement (/s)
    Preview,      // drawn into another program's window at its size until that window goes (/p)
    Settings,     // the About box as the screen saver's settings dialog, nothing else (/c)
    Ambient,      // full screen on a display a host makes of someone else's window; no input
};

enum class InputRule : int {
    Player,      // keys, clicks and commands as the player has them
    EndOnInput,  // the first key, click or real mouse movement closes the program
    Ignore,      // keys, clicks, mouse moves and activation do nothing: another program owns the input
};

struct RunMode {
    RunKind kind = RunKind::Player;
    bool stretch = true;          // stretched over the display (S) or centred on black (T)
    HWND targetWindow = nullptr;  // Preview: the window to draw in; Settings: the dialog's owner
    // EndOnInput: where the cursor was when the picture came up, and where full screen parked
    // it (the move there may reach the cursor late); movement counts only from then on.
    POINT cursorAnchor{0, 0};
    POINT cursorParked{0, 0};
    bool cursorAnchored = false;
};

constexpr InputRule inputRuleOf(RunKind kind) {
    switch (kind) {
        case RunKind::ScreenSaver: return InputRule::EndOnInput;
        case RunKind::Preview:
        case RunKind::Ambient: return InputRule::Ignore;
        case RunKind::Player:
        case RunKind::Settings: break;
    }
    return InputRule::Player;
}
// The player's start: the window, the stretch flag as it is, the accelerators.
constexpr bool isPlayer(const RunMode& mode) { return mode.kind == RunKind::Player; }
// The status the program ends with when it fails with the error box's exit code (1 at start, 2
// while running): the player says 0 (it shows its error box where it can); the other kinds are
// started by other programs and show no box, so their status is the code itself.
constexpr int failureStatus(const RunMode& mode, int exitCode) { return isPlayer(mode) ? 0 : exitCode; }
