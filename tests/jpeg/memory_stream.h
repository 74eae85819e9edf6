// Test byte sources for the decoder: a buffer in memory delivered in chunks of a chosen size,
// with counters of open and close calls and an optional read failure.
#pragma once

#include <cstdint>
#include <vector>

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_input_stream.h"

class TestMemoryStream : public JpegInputStream {
public:
    explicit TestMemoryStream(std::vector<std::uint8_t> bytes, std::int32_t chunk = 1 << 30)
        : bytes_(std::move(bytes)), chunk_(chunk) {}

    std::int32_t read(std::uint8_t* buffer, std::int32_t maxBytes, bool& endOfStream) override;
    void open() override { ++opens; }
    void close() override { ++closes; }

    int opens = 0;
    int closes = 0;
    int reads = 0;
    int failAtRead = -1;  // the read (counted from 0) that returns -1; -1 for never

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::int32_t chunk_;
};

// The result of running a decoder over a whole stream the way the picture store does.
struct DecodeOutcome {
    std::int32_t constructionError = 0;
    std::int32_t startResult = 0;
    std::int32_t errorCode = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t components = 0;
    std::int32_t pixelStride = 0;
    std::int32_t rowsDelivered = 0;
    std::int32_t lastRowResult = 0;
    std::vector<std::uint8_t> pixels;  // grey: 1 byte a pixel; colour: R, G, B (the 0 byte dropped)
    JpegDamage damage;                 // after the last row
};

DecodeOutcome decodeWhole(const std::vector<std::uint8_t>& bytes, bool fastPath);

std::vector<std::uint8_t> readFileBytes(const char* path);
