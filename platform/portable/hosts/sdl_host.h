// The real-window host: one SDL window that shows the program's window (its menu bar drawn
// above the client area) or its full-screen display, SDL's clock, keyboard and mouse input in
// Win32 terms, and SDL message boxes for the program's modal boxes.
#pragma once

#include <memory>
#include <string>

#include "platform/portable/host.h"

namespace portable {

struct SdlHostStart {
    std::unique_ptr<Host> host;  // null when SDL's video could not start
    std::string error;           // why, when it could not
};

// Starts SDL's video and creates the (still hidden) window. The host ends SDL when destroyed.
SdlHostStart createSdlHost();

}  // namespace portable
