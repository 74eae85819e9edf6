// The frame as its header describes it, filled by jpeg_frame.cpp as the decoder is constructed and
// only read after that: the picture's size, its components and whether it is progressive.
#pragma once

#include <cstdint>

// One frame component: C (identifier), H and V (sampling factors) and Tq (quantisation table).
struct JpegFrameComponent {
    std::int32_t componentId = 0;
    std::int32_t hSamp = 0;
    std::int32_t vSamp = 0;
    std::int32_t quantSelector = 0;
};

struct JpegFrame {
    static constexpr int maxComponents = 4;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t componentCount = 0;
    bool progressive = false;  // SOF2
    JpegFrameComponent components[maxComponents];
};
