/*
 * Hands out a memory buffer in successive pieces: position counts the bytes delivered, and atEnd
 * stays set once a request could not be filled.
 */
#include "pictures/memory_jpeg_stream.h"

#include <cstring>

MemoryJpegStream::MemoryJpegStream(const std::uint8_t* bytes, std::int32_t length)
    : atEnd(length <= 0), size(length), position(0), data(bytes) {}

MemoryJpegStream::~MemoryJpegStream() = default;

std::int32_t MemoryJpegStream::read(std::uint8_t* buffer, std::int32_t maxBytes, bool& endOfStream) {
    if (data == nullptr) return -1;
    if (atEnd) {
        endOfStream = true;
        return 0;
    }
    const std::int32_t left = size - position;
    const std::int32_t n = maxBytes < 0 ? 0 : (maxBytes < left ? maxBytes : left);
    if (n > 0) std::memcpy(buffer, data + position, static_cast<std::size_t>(n));
    position += n;
    // A read that exactly empties the buffer does not signal the end; the next one does, with 0
    // bytes.
    if (n < maxBytes) {
        atEnd = true;
        endOfStream = true;
    }
    return n;
}
