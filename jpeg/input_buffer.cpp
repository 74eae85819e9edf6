#include "jpeg/input_buffer.h"

void JpegInputBuffer::releaseStream() {
    if (stream_ != nullptr) {
        JpegInputStream* stream = stream_;
        stream_ = nullptr;
        stream->close();
    }
}

void JpegInputBuffer::refillInput() {
    std::uint8_t* data = storage_ + pushBackBytes;
    cursor_ = data;
    available_ = 0;
    if (endOfStream_) {
        return;
    }
    // A released stream behaves as one that has ended.
    if (stream_ == nullptr) {
        endOfStream_ = true;
        return;
    }
    while (available_ < dataBytes && !endOfStream_) {
        const std::int32_t got = stream_->read(data + available_, dataBytes - available_, endOfStream_);
        if (got < 0) {
            raiseDecodeFailure(JpegError::streamReadFailed);
        }
        available_ += got;
    }
    bytesConsumed_ += available_;
    // End markers behind the data, so that a reader running ahead meets EOI.
    for (std::int32_t i = 0; i < fillBytes; i += 2) {
        data[available_ + i] = 0xFF;
        data[available_ + i + 1] = 0xD9;
    }
}
