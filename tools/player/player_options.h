// The command line of the player on Linux, read into one record before any display is opened,
// so that --help, --version and a mistyped option all work without one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/resources/resource_table.h"

namespace player {

struct PlayerOptions {
    bool help = false;
    bool version = false;
    // The picture full screen in someone else's X window instead of the player's own: the root
    // window (or the window XSCREENSAVER_WINDOW names), or the window of the given id; stretched
    // unless centred.
    bool root = false;
    std::optional<unsigned long> windowId;
    bool centre = false;
};

struct OptionsResult {
    std::optional<PlayerOptions> options;  // set when the command line was sound
    std::string error;                     // what is wrong otherwise
};

// Reads the arguments after the program name. Every option is checked, so that a mistake after
// --help is still reported.
OptionsResult parsePlayerOptions(const std::vector<std::string_view>& args);

// An X window id as it is written on command lines and in XSCREENSAVER_WINDOW: decimal, or hex
// after 0x; never 0 and at most 32 bits. Empty when the text is not one.
std::optional<unsigned long> parseWindowId(std::string_view text);

// The text --help prints, one line per option of the table.
std::string helpText();

// The line --version prints: the program, the product name and the product version of the
// version block, e.g. "tavrelle (Tavrelles Player) 1.0.0.1".
std::string versionText(const portable::VersionResource& version);

}  // namespace player
