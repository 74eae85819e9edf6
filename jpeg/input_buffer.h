// Buffered byte input of the decoder: a 4096-byte data area with a push-back area in front of it
// (scan hand-over and marker push-back step back into it) and a fill area behind it.
#pragma once

#include <cstdint>

#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_errors.h"
#include "jpeg/jpeg_input_stream.h"

class JpegInputBuffer {
public:
    static constexpr std::int32_t dataBytes = 4096;
    static constexpr std::int32_t pushBackBytes = 128;
    static constexpr std::int32_t fillBytes = 128;

    void attach(JpegInputStream* stream) { stream_ = stream; }
    JpegInputStream* stream() const { return stream_; }
    // Calls close on the stream if it is still held, and forgets it.
    void releaseStream();

    // Reads the stream until the data area is full or the stream ends; a failed read raises
    // JpegError::streamReadFailed.
    void refillInput();

    // The next byte; past the end of the stream FF and D9 alternately, the first being FF.
    std::uint8_t nextByte() {
        if (available_ == 0) {
            refillInput();
            if (available_ == 0) {
                return syntheticEndByte();
            }
        }
        --available_;
        return *cursor_++;
    }

    // Puts `value` in front of the cursor; the next nextByte returns it.
    void pushBack(std::uint8_t value) {
        *--cursor_ = value;
        ++available_;
    }

    // True when the stream has nothing more to give (refilling first if the buffer is empty).
    bool exhausted() {
        if (available_ == 0) {
            refillInput();
        }
        return available_ == 0;
    }

    // Fill bytes: what the entropy reader is given in place of data at a marker or past the end
    // of the stream. Counted from the reader's last priming: fill always comes after the data,
    // so with the bits the reader holds this tells whether it has data left.
    void noteFillByte() { ++fillServed_; }
    void resetFillCount() { fillServed_ = 0; }
    std::int32_t fillServed() const { return fillServed_; }
    // End bytes made up after the end of the stream, over the decoder's life.
    std::int32_t syntheticBytesServed() const { return syntheticBytesServed_; }

    // Consumes `count` bytes known to be available.
    void skip(std::int32_t count) {
        cursor_ += count;
        available_ -= count;
    }

    const std::uint8_t* cursor() const { return cursor_; }
    std::int32_t available() const { return available_; }
    std::int32_t bytesConsumed() const { return bytesConsumed_; }
    void subtractUnread() { bytesConsumed_ -= available_; }

private:
    std::uint8_t syntheticEndByte() {
        const std::uint8_t value = endByteAlternation_ == 0 ? 0xFF : 0xD9;
        endByteAlternation_ ^= 1;
        ++syntheticBytesServed_;
        return value;
    }

    std::uint8_t storage_[pushBackBytes + dataBytes + fillBytes] = {};
    std::uint8_t* cursor_ = storage_ + pushBackBytes;
    std::int32_t available_ = 0;
    bool endOfStream_ = false;
    std::uint8_t endByteAlternation_ = 0;
    std::int32_t bytesConsumed_ = 0;
    std::int32_t fillServed_ = 0;
    std::int32_t syntheticBytesServed_ = 0;
    JpegInputStream* stream_ = nullptr;
};
