// The real-window host: one SDL window that shows the program's window (its menu bar drawn
// above the client area) or its full-screen display, SDL's clock, keyboard and mouse input in
// Win32 terms, and SDL message boxes for the program's modal boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/portable/hosts/host.h"

namespace portable {

// Where the host draws: in a window of its own, or in someone else's X window — the root window
// (the desktop background) or a window named by its id (a screen saver's, any other). In someone
// else's window the display is that window: its size is the desktop's and the only full-screen
// mode, a windowed display is refused, and the host takes no input from it, moves no pointer and
// sends a Quit when the window is destroyed.
struct SdlWindowTarget {
    enum class Kind : std::uint8_t { OwnWindow, RootWindow, XWindow };
    Kind kind = Kind::OwnWindow;
    unsigned long xWindow = 0;  // XWindow: its id
};

// What the host takes from the program: the icon the window shows (a resource id of the program's
// own resource table), the client size the window starts at, before the program sizes it, and
// where it draws.
struct SdlHostSettings {
    UINT iconResourceId = 0;  // 0: SDL's own icon
    int startWidth = 640;
    int startHeight = 480;
    SdlWindowTarget target;
};

struct SdlHostStart {
    std::unique_ptr<Host> host;  // null when SDL's video could not start
    std::string error;           // why, when it could not
};

// Starts SDL's video and creates the (still hidden) window. The host ends SDL when destroyed.
SdlHostStart createSdlHost(const SdlHostSettings& settings);

}  // namespace portable
