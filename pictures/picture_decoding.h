// Running the JPEG decoder over a buffer in memory and collecting its rows as 0x00RRGGBB pixels.
#pragma once

#include <cstdint>

class JpegDecoder;

// The result of one decode: width x height pixels in the Image32 layout, or nothing.
struct DecodedPicture {
    std::uint32_t* pixels = nullptr;  // owned, row-major, no gaps between rows; null when empty
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool fastPath;  // handed to the decoder: the fast entropy reader and inverse DCT

    // The picture store always decodes on the fast path; a tool may ask for the accurate one.
    explicit DecodedPicture(bool useFastPath = true) : fastPath(useFastPath) {}
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;
    ~DecodedPicture() { release(); }

    // Frees the pixels; width and height become 0.
    void release();
};

// Decodes the JPEG file in (data, size) into the record; false (record released) on any failure.
bool decodeJpegMemory(DecodedPicture& picture, const std::uint8_t* data, std::int32_t size);

// Starts a constructed decoder and converts all its rows into the record; false (record
// released) when there is no decoder, it has failed, the picture is empty or has neither 1 nor 3
// components, or a row cannot be decoded.
bool decodeRows(DecodedPicture& picture, JpegDecoder* decoder);

// Row conversion: one decoder row of `width` pixels, `stride` bytes apart, into 0x00RRGGBB.
void convertGreyRow(const std::uint8_t* row, std::int32_t width, std::int32_t stride, std::uint32_t* out);
void convertColourRow(const std::uint8_t* row, std::int32_t width, std::int32_t stride, std::uint32_t* out);
