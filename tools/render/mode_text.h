// Display modes as the command line and the script write them: WIDTHxHEIGHTxDEPTH, where DEPTH is
// 8 (palette), 15 (5-5-5), 16 (5-6-5), 24 (blue, green, red bytes), 32 (red high) or 32bgr
// (red low), e.g. "800x600x16".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/portable/hosts/host.h"

namespace render {

// Each side of a mode lies in 1..maxModeSide, so that a frame's buffer stays a sane size.
inline constexpr int maxModeSide = 8192;

// The mode the text names, or nothing when it is not of the form above.
std::optional<portable::DisplayMode> parseMode(std::string_view text);

// The text of a mode, as parseMode reads it.
std::string modeText(const portable::DisplayMode& mode);

}  // namespace render
