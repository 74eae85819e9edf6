// The bit reader of the marker and table segments: the next 16 bits of the raw byte stream are
// always visible, with up to 16 more fetched ahead (`spareBits` counts them).
#pragma once

#include <cstdint>

#include "jpeg/input_buffer.h"

class JpegHeaderBitReader {
public:
    // Starts at the buffer's cursor: the window holds the next two bytes, two more wait behind.
    void prime(JpegInputBuffer& input) {
        std::uint32_t bytes = 0;
        for (int i = 0; i < 4; ++i) {
            bytes = (bytes << 8) | input.nextByte();
        }
        bits_ = bytes;
        spareBits_ = 16;
    }

    // The next n bits (1 to 16), most significant first.
    std::uint32_t get(JpegInputBuffer& input, int n) {
        const std::uint32_t result = bits_ >> (32 - n);
        bits_ <<= n;
        spareBits_ -= n;
        if (spareBits_ <= 0) {
            std::uint32_t pair = static_cast<std::uint32_t>(input.nextByte()) << 8;
            pair |= input.nextByte();
            bits_ |= pair << (-spareBits_);
            spareBits_ += 16;
        }
        return result;
    }

    // The next 8 bits, not consumed.
    std::uint32_t peekByte() const { return bits_ >> 24; }

    // Bytes fetched from the buffer and not yet consumed.
    int bytesHeld() const { return (16 + spareBits_) / 8; }

    // Gives the bytes fetched but not consumed back to the buffer, last first, so that the next
    // byte taken from the buffer is the first one not consumed here. Valid on a byte boundary.
    void handBack(JpegInputBuffer& input) {
        const int bytesHeld = (16 + spareBits_) / 8;
        for (int i = bytesHeld - 1; i >= 0; --i) {
            input.pushBack(static_cast<std::uint8_t>(bits_ >> (24 - 8 * i)));
        }
        bits_ = 0;
        spareBits_ = 0;
    }

private:
    std::uint32_t bits_ = 0;  // left-aligned: 16 + spareBits_ valid bits from bit 31 down
    int spareBits_ = 0;
};
