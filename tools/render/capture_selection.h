// Which presented frames a run writes: all of them, the last one, every K-th (frames 0, K, 2K, ...)
// or a list of frame numbers. Frames are numbered from 0, the first present of the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace render {

struct CaptureSelection {
    enum class Kind : std::uint8_t { All, Last, Every, List };
    Kind kind = Kind::Last;
    std::uint64_t every = 1;             // Every: the step K (at least 1)
    std::vector<std::uint64_t> frames;  // List: ascending, without repeats

    // Whether frame `index` is written as it is presented (Last is decided at the end of the run).
    bool wantsAsPresented(std::uint64_t index) const;
};

// Reads "all", "last", "every:K" or "N,N,...". On failure `error` says what is wrong.
std::optional<CaptureSelection> parseCaptureSelection(std::string_view text, std::string& error);

}  // namespace render
