/*
 * Judges the outcome of decoding one byte buffer. A probe constructs a decoder to learn the
 * header's error code, size and component count, and the finished picture is then held against
 * that probe; a separate check compares two decodes of the same bytes. Checks return null or a
 * fixed text for the first fault met, so the caller has nothing to free.
 */
#include "fuzz/picture_decode_checks.h"

#include "jpeg/jpeg_decoder.h"
#include "pictures/memory_jpeg_stream.h"
#include "pictures/picture_decoding.h"

HeaderProbe probeHeader(const std::uint8_t* data, std::int32_t size) {
    // The decoder keeps working through the stream's address, so the stream is declared first and
    // destroyed last.
    MemoryJpegStream stream(data, size);
    JpegDecoder decoder(&stream, true);
    return {decoder.errorCode(), decoder.width(), decoder.height(), decoder.componentCount()};
}

const char* decodedPictureFault(const DecodedPicture& picture, bool decoded, const HeaderProbe& header) {
    if (!decoded) {
        if (picture.pixels != nullptr || picture.width != 0 || picture.height != 0)
            return "a failed decode left pixels or a size in the record";
        return nullptr;
    }
    if (header.errorCode != 0) return "decoded although the header was refused";
    // Pointer and size are settled before the loop below reads the pixels.
    if (picture.pixels == nullptr) return "decoded without pixels";
    if (picture.width != header.width || picture.height != header.height) return "decoded size differs from the header";
    if (picture.width < 1 || picture.height < 1 || picture.width > 8192 || picture.height > 8192)
        return "decoded size outside 1..8192";
    if (header.componentCount != 1 && header.componentCount != 3) return "decoded a picture of neither 1 nor 3 components";

    const std::int64_t count = static_cast<std::int64_t>(picture.width) * picture.height;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint32_t p = picture.pixels[i];
        if ((p >> 24) != 0) return "a pixel has its top byte set";
        // Grey 0x404040 passes; 0x404140 fails because its green is 0x41 and its blue 0x40.
        if (header.componentCount == 1 && (((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF)))
            return "a grey pixel has unequal channels";
    }
    return nullptr;
}

std::int32_t decodeErrorCode(const std::uint8_t* data, std::int32_t size, bool fastPath) {
    MemoryJpegStream stream(data, size);
    JpegDecoder decoder(&stream, fastPath);
    DecodedPicture picture(fastPath);
    decodeRows(picture, &decoder);
    return decoder.errorCode();
}

const char* pathDisagreement(const DecodedPicture& fast,
                             bool fastDecoded, const DecodedPicture& accurate, bool accurateDecoded) {
    if (fastDecoded != accurateDecoded) return "one path decoded and the other failed";
    // Two failures that passed decodedPictureFault are both 0 x 0 and agree here; pixel values are
    // not compared.
    if (fast.width != accurate.width || fast.height != accurate.height) return "the paths decoded different sizes";
    return nullptr;
}
