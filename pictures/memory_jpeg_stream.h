// A JPEG byte source over a buffer in memory that it does not own.
#pragma once

#include <cstdint>

#include "jpeg/jpeg_input_stream.h"

class MemoryJpegStream : public JpegInputStream {
public:
    // A stream over (data, size); a size of 0 or less is at its end from the start.
    MemoryJpegStream(const std::uint8_t* data, std::int32_t size);
    ~MemoryJpegStream() override;

    // Copies up to maxBytes bytes; signals the end together with the last, short delivery and
    // on every later call. A stream over no buffer at all cannot be read: -1.
    std::int32_t read(std::uint8_t* buffer, std::int32_t maxBytes, bool& endOfStream) override;

    bool atEnd;
    std::int32_t size;
    std::int32_t position;
    const std::uint8_t* data;
};
