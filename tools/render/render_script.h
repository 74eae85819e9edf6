// The script of a run: input and display faults at clock times. One item per line or between
// semicolons, each "MS ACTION [ARGS]"; '#' starts a comment that runs to the end of the line.
//
//   key NAME             press and release NAME (see key_names.h) at MS
//   keydown NAME, keyup NAME
//   click left|right [X Y]  press and release a button at screen point X Y, or without a point
//                        in the middle of the window's client area as it is at MS
//   move X Y             the mouse moves to screen point X Y
//   minimise, restore, activate, deactivate, close   window events (close: the close box)
//   menu ID              choose a menu item: about, web, fullscreen, exit or a command number
//   lose-surfaces        every surface is lost until restored
//   foreign-mode MODE    another program sets the display to MODE (see mode_text.h)
//   busy MS2             another program holds the display exclusively for MS2 ms
//   refuse-mode MODE|window   setting MODE (or the windowed display) fails from then on
//   allow-mode MODE|window    undoes refuse-mode
//   lock-no-memory [N]   the next N locks (default 1) give no memory
//   flip-still-drawing [N]   the next N flips report that the display is still drawing
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/hosts/headless/headless.h"

namespace render {

struct ScriptItem {
    enum class Kind : std::uint8_t {
        Event,          // a host event, queued at its time
        Fault,          // a display fault, applied at its time
        ClickAtCentre,  // a click whose point is known only when it happens
        Menu,           // a menu choice, made when its time has come
    };
    Kind kind = Kind::Event;
    DWORD atMs = 0;
    portable::HostEvent event{};
    portable::HeadlessFault fault{};
    int button = 0;  // ClickAtCentre: 0 left, 1 right
    UINT menuId = 0;
};

// The items of a script in the order written (each key and click already split into its press
// and release). On failure `error` names the item and what is wrong with it; for a script read
// from a file (`fileName` not empty) it begins with "FILE:LINE: ".
std::optional<std::vector<ScriptItem>> parseScript(std::string_view text, std::string& error,
                                                   std::string_view fileName = {});

}  // namespace render
