// File names of written frames: a pattern holding exactly one %d conversion (optionally with a
// '0' or '-' flag and a width, as in "out/f%05d.png") for the frame number; "%%" is a literal
// percent sign and no other conversion is allowed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace render {

class FrameFilePattern {
public:
    // The pattern, or nothing (with `error` saying why) when it is not of the form above.
    static std::optional<FrameFilePattern> parse(std::string_view pattern, std::string& error);

    std::string nameOf(std::uint64_t frame) const;

private:
    std::string before_;
    std::string after_;
    int width_ = 0;
    bool zeroPad_ = false;
    bool leftAlign_ = false;
};

}  // namespace render
