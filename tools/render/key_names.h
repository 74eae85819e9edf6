// Keys as a script names them: a letter, a digit, esc, enter, space, tab, backspace, the arrows
// (left, right, up, down) or f1..f12, with any of "alt+", "shift+" and "ctrl+" before it
// ("alt+enter", "shift+m"). Case does not matter.
#pragma once

#include <optional>
#include <string_view>

namespace render {

struct NamedKey {
    int virtualKey = 0;
    bool alt = false;
    bool shift = false;
    bool control = false;
};

std::optional<NamedKey> parseKeyName(std::string_view text);

}  // namespace render
