/*
 * Turns a JPEG in memory into packed pixels. decodeJpegMemory wraps the bytes in a stream and a
 * decoder, and decodeRows checks the picture's shape, starts the decoder and converts one row at a
 * time. Failures go through failDecode, so a failed record holds no pixels and no size.
 */
#include "pictures/picture_decoding.h"

#include <algorithm>
#include <new>

#include "jpeg/jpeg_decoder.h"
#include "pictures/memory_jpeg_stream.h"

void DecodedPicture::release() {
    delete[] pixels;
    pixels = nullptr;
    width = 0;
    height = 0;
}

void convertGreyRow(const std::uint8_t* row, std::int32_t width, std::int32_t stride, std::uint32_t* out) {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint32_t g = row[static_cast<std::int64_t>(x) * stride];
        // Grey 0x80 becomes 0x00808080.
        out[x] = (g << 16) | (g << 8) | g;
    }
}

void convertColourRow(const std::uint8_t* row, std::int32_t width, std::int32_t stride, std::uint32_t* out) {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + static_cast<std::int64_t>(x) * stride;
        out[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]};
    }
}

namespace {

bool failDecode(DecodedPicture& picture) {
    picture.release();
    return false;
}

}  // namespace

bool decodeRows(DecodedPicture& picture, JpegDecoder* decoder) {
    // Also covers a decoder that could not be allocated, so decodeJpegMemory passes its pointer on
    // unchecked.
    if (decoder == nullptr || decoder->errorCode() != 0) return failDecode(picture);

    picture.width = decoder->width();
    picture.height = decoder->height();
    const std::int32_t components = decoder->componentCount();
    if (picture.width < 1 || picture.height < 1) return failDecode(picture);
    if (components != 1 && components != 3) return failDecode(picture);

    if (decoder->start() != 0) return failDecode(picture);

    // Multiplied in 64 bits, since 65535 x 65535 does not fit in 32 signed bits.
    const std::int64_t count = static_cast<std::int64_t>(picture.width) * picture.height;
    picture.pixels = new (std::nothrow) std::uint32_t[static_cast<std::size_t>(count)];
    if (picture.pixels == nullptr) return failDecode(picture);

    const std::int32_t stride = decoder->pixelStride();
    std::int32_t y = 0;
    for (; y < picture.height; ++y) {
        const std::uint8_t* row = nullptr;
        std::int32_t length = 0;
        // A non-zero result ends the loop both at an error and when rows run out; errorCode below
        // tells the two apart.
        if (decoder->readRow(row, length) != 0) break;
        std::uint32_t* out = picture.pixels + static_cast<std::int64_t>(y) * picture.width;
        if (components == 1)
            convertGreyRow(row, picture.width, stride, out);
        else
            convertColourRow(row, picture.width, stride, out);
    }

    if (decoder->errorCode() != 0) return failDecode(picture);
    // A decoder that ran out of rows without an error leaves the rest of the picture black
    // rather than uninitialised.
    if (y < picture.height)
        std::fill(picture.pixels + static_cast<std::int64_t>(y) * picture.width, picture.pixels + count, 0u);
    return true;
}

bool decodeJpegMemory(DecodedPicture& picture, const std::uint8_t* data, std::int32_t size) {
    // Frees the pixels of an earlier decode, which decodeRows would otherwise overwrite and leak.
    picture.release();

    auto* stream = new (std::nothrow) MemoryJpegStream(data, size);
    if (stream == nullptr) return failDecode(picture);

    auto* decoder = new (std::nothrow) JpegDecoder(stream, picture.fastPath);
    const bool decoded = decodeRows(picture, decoder);

    // The decoder goes first because it still uses the stream while it is being destroyed. Both
    // deletes run whether or not decoding succeeded, and a null decoder is harmless here.
    delete decoder;  // closes the stream
    delete stream;
    return decoded;
}
