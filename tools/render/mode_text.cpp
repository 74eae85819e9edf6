/*
 * Converts display modes between text and structure. One table of depth words serves both
 * directions, so a depth added there can be read and written alike. Reading cuts the text at its
 * first two 'x' characters, checks each side against the allowed range and needs an exact match
 * for the depth.
 */
#include "tools/render/mode_text.h"

#include <array>
#include <charconv>

namespace render {

namespace {

struct DepthName {
    std::string_view text;
    portable::PixelLayout layout;
};

// The depth words of the command line; 15 is the 16-bit 5-5-5 layout.
constexpr std::array<DepthName, 6> depthNames{{
    {"8", portable::PixelLayout::Palette8},
    {"15", portable::PixelLayout::Rgb555},
    {"16", portable::PixelLayout::Rgb565},
    {"24", portable::PixelLayout::Rgb888},
    {"32", portable::PixelLayout::Xrgb8888},
    {"32bgr", portable::PixelLayout::Xbgr8888},
}};

// A side of the mode: decimal digits only, within 1..maxModeSide.
std::optional<int> parseSide(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // from_chars accepts a minus sign for an int, so the lower bound also turns away negative
    // sides.
    if (value < 1 || value > maxModeSide) return std::nullopt;
    return value;
}

}  // namespace

std::optional<portable::DisplayMode> parseMode(std::string_view text) {
    const std::size_t first = text.find('x');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find('x', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::optional<int> width = parseSide(text.substr(0, first));
    // For "800x600x16" the separators are at 3 and 7, so the height is the 3 characters from
    // position 4.
    const std::optional<int> height = parseSide(text.substr(first + 1, second - first - 1));
    if (!width || !height) return std::nullopt;
    const std::string_view depth = text.substr(second + 1);
    for (const DepthName& d : depthNames) {
        if (d.text == depth) return portable::DisplayMode{*width, *height, d.layout, 60};
    }
    return std::nullopt;
}

std::string modeText(const portable::DisplayMode& mode) {
    // Stays "?" for a layout the table lacks; parseMode does not accept that text back.
    std::string depth = "?";
    for (const DepthName& d : depthNames) {
        if (d.layout == mode.layout) depth = std::string(d.text);
    }
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" + depth;
}

}  // namespace render
