/*
 * Splits a file name pattern once into the text before the frame number, the text after it and the
 * padding, so that naming a frame is just formatting and joining. The parser copies characters
 * through a pointer that moves from the first part to the second when the conversion is met.
 * Patterns with no conversion, or more than one, are refused.
 */
#include "tools/render/frame_file_pattern.h"

namespace render {

namespace {

// Widths beyond this make no sense for a frame number and could make huge names.
constexpr int maxWidth = 20;

}  // namespace

std::optional<FrameFilePattern> FrameFilePattern::parse(std::string_view pattern, std::string& error) {
    FrameFilePattern p;
    bool seen = false;
    std::string* text = &p.before_;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%') {
            text->push_back(c);
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            text->push_back('%');
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool zero = false;
        bool left = false;
        while (j < pattern.size() && (pattern[j] == '0' || pattern[j] == '-')) {
            (pattern[j] == '0' ? zero : left) = true;
            ++j;
        }
        int width = 0;
        // Stopping once the width passes the limit keeps a long run of digits from overflowing the
        // int. Leading zeros were already taken as flags, so "%05d" has the zero flag and width 5.
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width <= maxWidth) {
            width = width * 10 + (pattern[j] - '0');
            ++j;
        }
        if (j >= pattern.size() || pattern[j] != 'd' || width > maxWidth) {
            error = "--png pattern '" + std::string(pattern) +
                    "' may hold only one %d conversion (with an optional 0 or - flag and a width up to 20) and %%";
            return std::nullopt;
        }
        if (seen) {
            error = "--png pattern '" + std::string(pattern) + "' holds more than one %d";
            return std::nullopt;
        }
        seen = true;
        p.zeroPad_ = zero && !left;
        p.leftAlign_ = left;
        p.width_ = width;
        text = &p.after_;
        // Leaves i on the 'd'; the loop's own step moves past it.
        i = j;
    }
    if (!seen) {
        error = "--png pattern '" + std::string(pattern) + "' needs one %d for the frame number";
        return std::nullopt;
    }
    return p;
}

std::string FrameFilePattern::nameOf(std::uint64_t frame) const {
    std::string number = std::to_string(frame);
    // A number wider than the field is kept whole. With "out/f%05d.png", frame 42 gets three zeros
    // and becomes "out/f00042.png".
    if (static_cast<int>(number.size()) < width_) {
        const std::size_t pad = static_cast<std::size_t>(width_) - number.size();
        if (leftAlign_) number.append(pad, ' ');
        else number.insert(0, pad, zeroPad_ ? '0' : ' ');
    }
    return before_ + number + after_;
}

}  // namespace render
