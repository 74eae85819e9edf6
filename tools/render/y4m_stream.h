// Captured frames as one YUV4MPEG2 stream: 4:2:0 with centred chroma ("C420jpeg"), studio-range
// BT.601 colour from the frames' 8-bit RGB. The stream's size is the first frame's; a frame of
// another size (the program switched between window and full screen) is scaled to it, so that
// the stream stays valid for any reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/portable/hosts/headless/headless.h"

namespace render {

class Y4mStream {
public:
    // `file` is not owned (it may be standard output). The rate is frames per second as N:D.
    // Paced by the clock, every stream frame stands for 1/rate of the frames' clock: a captured
    // frame is written for each such step from its time until the next frame's (none when the
    // next one comes within the same step), so that the stream plays at the frames' own pace.
    // Otherwise every captured frame is written once.
    Y4mStream(std::FILE* file, int rateNumerator, int rateDenominator, bool pacedByClock = false);

    // Takes one frame (and, before the first, writes the stream header); false when writing
    // failed, with errno telling why. Paced, a frame is written when the next arrives.
    bool write(const portable::CapturedFrame& frame);
    // Writes what pacing still holds back; false when writing failed.
    bool finish();
    std::uint64_t framesWritten() const { return frames_; }

private:
    bool writeTimes(const portable::CapturedFrame& frame, std::uint64_t times);
    // Stream frames whose time lies before `timeMs`, counted from the first frame's time.
    std::uint64_t stepsBefore(DWORD timeMs) const;
    void scaleToStream(const portable::CapturedFrame& frame);
    void convert(const std::uint8_t* rgb);

    bool paced_ = false;
    bool holding_ = false;                   // paced: `held_` waits for the next frame
    portable::CapturedFrame held_;
    DWORD firstTimeMs_ = 0;
    std::uint64_t steps_ = 0;                // paced: stream frames written so far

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
