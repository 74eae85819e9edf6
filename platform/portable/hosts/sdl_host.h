// The real-window host: one SDL window that shows the program's window (its menu bar drawn
// above the client area) or its full-screen display, SDL's clock, keyboard and mouse input in
// Win32 terms, and SDL message boxes for the program's modal boxes.
#pragma once

#include <memory>
#include <string>

#include "platform/portable/host.h"

namespace portable {

// What the host takes from the program: the icon the window shows (a resource id of the program's
// own resource table) and the client size the window starts at, before the program sizes it.
struct SdlHostSettings {
    UINT iconResourceId = 0;  // 0: SDL's own icon
    int startWidth = 640;
    int startHeight = 480;
};

struct SdlHostStart {
    std::unique_ptr<Host> host;  // null when SDL's video could not start
    std::string error;           // why, when it could not
};

// Starts SDL's video and creates the (still hidden) window. The host ends SDL when destroyed.
SdlHostStart createSdlHost(const SdlHostSettings& settings);

}  // namespace portable
