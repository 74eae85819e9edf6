// The marker loop: it hands each table segment to its parser, passes over the segments the
// decoder has no use for, and returns the frame, scan and end markers to its caller.
#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"

int JpegDecoder::readMarker(bool afterScanData) {
    for (;;) {
        std::uint32_t byte = getHeaderBits(8);
        while (byte != 0xFF) {
            byte = getHeaderBits(8);
        }
        int marker = static_cast<int>(getHeaderBits(8));
        while (marker == 0xFF) {
            marker = static_cast<int>(getHeaderBits(8));
        }
        if (marker == 0x00) {
            continue;  // a stuffed byte, no marker
        }
        switch (marker) {
        case 0xC4:
            parseHuffmanTables();
            break;
        case 0xDB:
            parseQuantTables();
            break;
        case 0xDD:
            parseRestartInterval();
            break;
        case 0xCC:
            raiseDecodeFailure(JpegError::arithmeticCoding);
        case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD7:
            if (afterScanData) {
                break;
            }
            raiseDecodeFailure(JpegError::unexpectedMarker);
        case 0x01:
        case 0xC8:
            raiseDecodeFailure(JpegError::unexpectedMarker);
        case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
        case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
        case 0xD8: case 0xD9: case 0xDA:
            return marker;
        default:
            skipSegment();
            break;
        }
    }
}

bool JpegDecoder::markerWasInInput() const {
    // Made-up end bytes come only after the last real one; while every one made up so far is
    // still ahead in the header reader, the marker code just read was a real byte.
    return input_.syntheticBytesServed() <= header_.bytesHeld();
}

void JpegDecoder::skipSegment() {
    const std::uint32_t length = getHeaderBits(16);
    if (length < 2) {
        raiseDecodeFailure(JpegError::badSegmentLength);
    }
    for (std::uint32_t i = 2; i < length; ++i) {
        getHeaderBits(8);
    }
}
