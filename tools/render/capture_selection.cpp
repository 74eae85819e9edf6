/*
 * Parses the --capture value and answers, frame by frame, whether a frame is to be written at
 * once. The fixed words and the "every:" prefix are tried first, and any other text must be a list
 * of frame numbers. The parser sorts that list so the per-frame question can be a binary search.
 * It also refuses a step of 0, which the remainder test could not divide by.
 */
#include "tools/render/capture_selection.h"

#include <algorithm>
#include <charconv>

namespace render {

namespace {

// A frame number or step: decimal digits only.
std::optional<std::uint64_t> parseCount(std::string_view text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must reach the end of the text, otherwise "12a" would pass as 12.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

bool CaptureSelection::wantsAsPresented(std::uint64_t index) const {
    switch (kind) {
        case Kind::All: return true;
        case Kind::Last: return false;
        case Kind::Every: return index % every == 0;
        // Relies on frames being ascending; a list filled in elsewhere must be sorted first.
        case Kind::List: return std::binary_search(frames.begin(), frames.end(), index);
    }
    return false;
}

std::optional<CaptureSelection> parseCaptureSelection(std::string_view text, std::string& error) {
    CaptureSelection s;
    if (text == "all") {
        s.kind = CaptureSelection::Kind::All;
        return s;
    }
    if (text == "last") {
        s.kind = CaptureSelection::Kind::Last;
        return s;
    }
    if (text.starts_with("every:")) {
        const std::optional<std::uint64_t> k = parseCount(text.substr(6));
        if (!k || *k == 0) {
            error = "--capture every:K needs a whole number K of at least 1, not '" + std::string(text.substr(6)) + "'";
            return std::nullopt;
        }
        s.kind = CaptureSelection::Kind::Every;
        s.every = *k;
        return s;
    }
    s.kind = CaptureSelection::Kind::List;
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Without a comma the count is npos and the item is all that remains. An empty item, as in
        // "5,,3" or after a trailing comma, fails in parseCount.
        const std::string_view item = rest.substr(0, comma);
        const std::optional<std::uint64_t> n = parseCount(item);
        if (!n) {
            error = "--capture takes all, last, every:K or frame numbers N,N,...; '" + std::string(item) +
                    "' is not a frame number";
            return std::nullopt;
        }
        s.frames.push_back(*n);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    // unique drops only adjacent repeats, so the sort has to come first: "7,3,7" ends as 3, 7.
    std::sort(s.frames.begin(), s.frames.end());
    s.frames.erase(std::unique(s.frames.begin(), s.frames.end()), s.frames.end());
    return s;
}

}  // namespace render
