// The whole-image coefficient planes, one per component, for frames whose scans each carry only
// a part of the picture: progressive frames, and sequential frames with a scan per component.
// Chosen, allocated and filled by jpeg_planes.cpp, which also copies the output's MCU rows out of
// them.
#pragma once

#include <cstdint>

#include "jpeg/jpeg_frame.h"

// The whole-image coefficients of one component.
struct JpegCoefficientPlane {
    std::int16_t* blocks = nullptr;  // W x H blocks of 64 in natural order, the DC at position 0
    std::uint8_t* reach = nullptr;   // per block: highest zig-zag position of a non-zero AC value, 0 for none
    std::int32_t widthInBlocks = 0;
    std::int32_t heightInBlocks = 0;
};

struct JpegPlanes {
    // The output's MCU rows come from the planes instead of from one sequential scan that holds
    // every component.
    bool inUse = false;
    JpegCoefficientPlane plane[JpegFrame::maxComponents];
    std::int32_t planeRow[JpegFrame::maxComponents] = {};  // each plane's block row of the next MCU row
    std::int32_t scansWithData = 0;

    // Forgets the planes held in the decoder's pool once it has freed them.
    void forgetPoolBlocks() {
        for (JpegCoefficientPlane& each : plane) {
            each = {};
        }
    }
};
