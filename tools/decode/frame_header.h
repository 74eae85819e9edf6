// The frame header of a JPEG file read straight from its bytes: the sampling factors that the
// decoder does not report, for tavrelle-decode --info.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameHeader {
    std::uint8_t marker = 0;  // SOFn: 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
    int precision = 0;        // P
    int height = 0;           // Y
    int width = 0;            // X
    struct Component {
        int id = 0, h = 0, v = 0;  // C, H, V
    };
    std::vector<Component> components;
};

// Walks the marker segments from the first SOI (within the first 512 bytes) to the first frame
// header. False when there is none or a segment runs past the end of the data.
bool readFrameHeader(const std::uint8_t* data, std::size_t size, FrameHeader& frame);

// "2x2,1x1,1x1": H x V of each component, in frame order.
std::string samplingText(const FrameHeader& frame);
