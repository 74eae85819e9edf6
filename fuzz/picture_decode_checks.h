// What the picture store's decoding calls must give for any input bytes, shared by the fuzzer
// and the regression tests of the inputs it found.
#pragma once

#include <cstddef>
#include <cstdint>

struct DecodedPicture;

// The frame header as a freshly constructed decoder reads it.
struct HeaderProbe {
    std::int32_t errorCode = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t componentCount = 0;
};

HeaderProbe probeHeader(const std::uint8_t* data, std::int32_t size);

// Null when the result of decodeJpegMemory is sound for an input whose header reads as `header`:
// a failure leaves the record empty; a success has the header's size, pixels with the top byte
// clear, and equal red, green and blue for a grey picture. Otherwise what is wrong.
const char* decodedPictureFault(const DecodedPicture& picture, bool decoded, const HeaderProbe& header);

// The error code a decoder ends with after the store's calls (decodeRows) on one path; 0 when
// the input decodes.
std::int32_t decodeErrorCode(const std::uint8_t* data, std::int32_t size, bool fastPath);

// Null when the fast and the accurate path agree on whether the input decodes, and on its size;
// otherwise what differs. (The paths read ahead by different amounts, but the restart marker
// search passes every data byte between their positions and the marker, so both resume at the
// same marker.)
const char* pathDisagreement(const DecodedPicture& fast,
                             bool fastDecoded, const DecodedPicture& accurate, bool accurateDecoded);
