// The byte source a JpegDecoder pulls its input from; owned by the caller, never by the decoder.
#pragma once

#include <cstdint>

class JpegInputStream {
public:
    virtual ~JpegInputStream();

    // Copies up to maxBytes bytes into buffer and returns how many it copied; sets endOfStream when
    // it delivers fewer than maxBytes or has nothing more. -1: the source cannot be read at all.
    virtual std::int32_t read(std::uint8_t* buffer, std::int32_t maxBytes, bool& endOfStream) = 0;

    // Called once by the decoder before its first read.
    virtual void open();

    // Called when the decoder lets go of the stream (destructor or failure).
    virtual void close();
};
