// Captured frames as one YUV4MPEG2 stream: 4:2:0 with centred chroma ("C420jpeg"), studio-range
// BT.601 colour from the frames' 8-bit RGB. The stream's size is the first frame's; a frame of
// another size (the program switched between window and full screen) is scaled to it, so that
// the stream stays valid for any reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/portable/headless.h"

namespace render {

class Y4mStream {
public:
    // `file` is not owned (it may be standard output). The rate is frames per second as N:D.
    Y4mStream(std::FILE* file, int rateNumerator, int rateDenominator);

    // Writes one frame (and, before the first, the stream header); false when writing failed.
    bool write(const portable::CapturedFrame& frame);
    std::uint64_t framesWritten() const { return frames_; }

private:
    void scaleToStream(const portable::CapturedFrame& frame);
    void convert(const std::uint8_t* rgb);

    std::FILE* file_;
    int rateNumerator_;
    int rateDenominator_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t frames_ = 0;
    std::vector<std::uint8_t> scaled_;  // a frame scaled to the stream's size
    std::vector<std::uint8_t> planes_;  // Y, then Cb, then Cr
};

}  // namespace render
