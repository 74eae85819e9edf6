/*
 * Translates a key written as text into a Windows virtual key code plus modifier flags. The text
 * is lowered once, then modifier prefixes are peeled off the front in whatever order they come,
 * and what remains must name a single key. That remainder is tried as one character, then as a
 * word from the table, then as a function key.
 */
#include "tools/render/key_names.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/win32.h"

namespace render {

namespace {

struct KeyWord {
    std::string_view name;
    int virtualKey;
};

// Named keys besides letters, digits and function keys.
constexpr std::array<KeyWord, 11> keyWords{{
    {"esc", VK_ESCAPE},
    {"escape", VK_ESCAPE},
    {"enter", VK_RETURN},
    {"return", VK_RETURN},
    {"space", VK_SPACE},
    {"tab", VK_TAB},
    {"backspace", VK_BACK},
    {"left", VK_LEFT},
    {"right", VK_RIGHT},
    {"up", VK_UP},
    {"down", VK_DOWN},
}};

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Expects lower case. Virtual key codes of letters and digits equal the ASCII codes of 'A' to 'Z'
// and '0' to '9', so "m" gives 'M'.
std::optional<int> baseKey(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z') return 'A' + (c - 'a');
        if (c >= '0' && c <= '9') return c;
        return std::nullopt;
    }
    for (const KeyWord& k : keyWords) {
        if (k.name == name) return k.virtualKey;
    }
    // A lone "f" was already handled as a letter. "f5" gives VK_F1 + 4, and "f13" is refused.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12) return VK_F1 + (n - 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<NamedKey> parseKeyName(std::string_view text) {
    const std::string name = lowered(text);
    std::string_view rest = name;
    NamedKey key;
    while (true) {
        // The size test leaves a bare "alt+" unpeeled, so it fails as an unknown key.
        if (rest.starts_with("alt+") && rest.size() > 4) {
            key.alt = true;
            rest.remove_prefix(4);
        } else if (rest.starts_with("shift+") && rest.size() > 6) {
            key.shift = true;
            rest.remove_prefix(6);
        } else if (rest.starts_with("ctrl+") && rest.size() > 5) {
            key.control = true;
            rest.remove_prefix(5);
        } else {
            break;
        }
    }
    const std::optional<int> vk = baseKey(rest);
    if (!vk) return std::nullopt;
    key.virtualKey = *vk;
    return key;
}

}  // namespace render
