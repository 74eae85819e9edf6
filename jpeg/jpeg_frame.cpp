// The frame: the start-of-image search, the frame marker and the frame header it introduces.
#include "jpeg/jpeg_frame.h"

#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"

// Slides a two-byte window over the input one byte at a time, so a marker at an odd offset is
// found too: with 00 FF D8 the window is 00 FF, then FF D8.
void JpegDecoder::findStartOfImage() {
    std::uint32_t b0 = getHeaderBits(8);
    std::uint32_t b1 = getHeaderBits(8);
    if (b0 == 0xFF && b1 == 0xD8) {
        return;
    }
    // The 512th pass fails before it reads, so at most 511 more bytes are taken and the marker can
    // start no later than offset 511.
    int countdown = 512;
    while (!(b0 == 0xFF && b1 == 0xD8)) {
        if (--countdown == 0) {
            raiseDecodeFailure(JpegError::noStartOfImage);
        }
        b0 = b1;
        b1 = getHeaderBits(8);
    }
    // A start marker found inside the data must be followed by another marker.
    if (header_.peekByte() != 0xFF) {
        raiseDecodeFailure(JpegError::noStartOfImage);
    }
}

// Tables that come before the frame are parsed inside readMarker, which returns here only with a
// frame, scan, start or end marker.
void JpegDecoder::readFrameMarker() {
    const int marker = readMarker();
    if (marker == 0xC0 || marker == 0xC1) {
        parseFrameHeader();
    } else if (marker == 0xC2) {
        frame_.progressive = true;
        parseFrameHeader();
    } else if (marker == 0xC9) {
        raiseDecodeFailure(JpegError::arithmeticCoding);
    } else {
        raiseDecodeFailure(JpegError::unsupportedFrame);
    }
}

void JpegDecoder::parseFrameHeader() {
    // The length counts its own two bytes: 8 fixed bytes plus 3 per component, so 17 for three
    // components.
    const std::int32_t length = static_cast<std::int32_t>(getHeaderBits(16));
    if (getHeaderBits(8) != 8) {
        raiseDecodeFailure(JpegError::badPrecision);
    }
    frame_.height = static_cast<std::int32_t>(getHeaderBits(16));
    if (frame_.height < 1 || frame_.height > 8192) {
        raiseDecodeFailure(JpegError::badHeight);
    }
    frame_.width = static_cast<std::int32_t>(getHeaderBits(16));
    if (frame_.width < 1 || frame_.width > 8192) {
        raiseDecodeFailure(JpegError::badWidth);
    }
    const std::int32_t count = static_cast<std::int32_t>(getHeaderBits(8));
    // This has to come before the loop below, which writes into an array of maxComponents entries.
    // A count of 0 passes here and is refused by setUpOutput.
    if (count > maxComponents) {
        raiseDecodeFailure(JpegError::tooManyComponents);
    }
    if (length != 8 + 3 * count) {
        raiseDecodeFailure(JpegError::badFrameLength);
    }
    frame_.componentCount = count;
    for (int c = 0; c < count; ++c) {
        JpegFrameComponent& component = frame_.components[c];
        component.componentId = static_cast<std::int32_t>(getHeaderBits(8));
        // Both factors share one byte, H in the high half: 0x21 gives H = 2 and V = 1.
        component.hSamp = static_cast<std::int32_t>(getHeaderBits(4));
        component.vSamp = static_cast<std::int32_t>(getHeaderBits(4));
        component.quantSelector = static_cast<std::int32_t>(getHeaderBits(8));
    }
}
