// Marker parsing: the marker loop and its table segments, scan headers, and the per-scan set-up
// the entropy decoder relies on.
#include <algorithm>

#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"

namespace {

constexpr int ceilDiv(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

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

void JpegDecoder::parseScanHeader() {
    const std::int32_t length = static_cast<std::int32_t>(getHeaderBits(16));
    const std::int32_t count = static_cast<std::int32_t>(getHeaderBits(8));
    if (length - 3 != 2 * count + 3 || count < 1 || count > maxComponents) {
        raiseDecodeFailure(JpegError::badScanHeader);
    }
    scanComponentCount_ = count;
    for (int i = 0; i < count; ++i) {
        const std::int32_t id = static_cast<std::int32_t>(getHeaderBits(8));
        const std::uint32_t tables = getHeaderBits(8);
        int found = -1;
        for (int c = 0; c < frame_.componentCount && found < 0; ++c) {
            if (frame_.components[c].componentId == id) {
                found = c;
            }
        }
        if (found < 0) {
            raiseDecodeFailure(JpegError::unknownScanComponent);
        }
        // Selectors above 3 would address table slots that do not exist.
        if ((tables >> 4) > 3 || (tables & 15) > 3) {
            raiseDecodeFailure(JpegError::badTableSelector);
        }
        scanComponents_[i] = found;
        perComponent_[found].dcSelector = static_cast<std::int32_t>(tables >> 4);
        perComponent_[found].acSelector = static_cast<std::int32_t>(tables & 15) + 4;
    }
    spectralStart_ = static_cast<std::int32_t>(getHeaderBits(8));
    spectralEnd_ = static_cast<std::int32_t>(getHeaderBits(8));
    approxHigh_ = static_cast<std::int32_t>(getHeaderBits(4));
    approxLow_ = static_cast<std::int32_t>(getHeaderBits(4));
    if (!frame_.progressive) {
        spectralStart_ = 0;
        spectralEnd_ = 63;
    }
}

void JpegDecoder::computeScanGeometry() {
    int hMax = 0;
    int vMax = 0;
    for (int c = 0; c < frame_.componentCount; ++c) {
        hMax = std::max(hMax, frame_.components[c].hSamp);
        vMax = std::max(vMax, frame_.components[c].vSamp);
    }
    for (int c = 0; c < frame_.componentCount; ++c) {
        const JpegFrameComponent& component = frame_.components[c];
        perComponent_[c].widthInBlocks = ceilDiv(ceilDiv(frame_.width * component.hSamp, hMax), 8);
        perComponent_[c].heightInBlocks = ceilDiv(ceilDiv(frame_.height * component.vSamp, vMax), 8);
    }
    if (scanComponentCount_ == 1) {
        const JpegScanComponent& only = perComponent_[scanComponents_[0]];
        mcusPerScanLine_ = only.widthInBlocks;
        mcuRowsInScan_ = only.heightInBlocks;
        blocksInMcu_ = 1;
        mcuMembership_[0] = scanComponents_[0];
        return;
    }
    mcusPerScanLine_ = ceilDiv(ceilDiv(frame_.width, 8), hMax);
    mcuRowsInScan_ = ceilDiv(ceilDiv(frame_.height, 8), vMax);
    int blocks = 0;
    for (int i = 0; i < scanComponentCount_; ++i) {
        const JpegFrameComponent& component = frame_.components[scanComponents_[i]];
        blocks += component.hSamp * component.vSamp;
    }
    if (blocks > maxBlocksInMcu) {
        raiseDecodeFailure(JpegError::mcuTooManyBlocks);
    }
    blocksInMcu_ = 0;
    for (int i = 0; i < scanComponentCount_; ++i) {
        const JpegFrameComponent& component = frame_.components[scanComponents_[i]];
        for (int b = 0; b < component.hSamp * component.vSamp; ++b) {
            mcuMembership_[blocksInMcu_++] = scanComponents_[i];
        }
    }
}

void JpegDecoder::checkScanTables() {
    for (int i = 0; i < scanComponentCount_; ++i) {
        const JpegScanComponent& component = perComponent_[scanComponents_[i]];
        if (spectralStart_ == 0 && tables_.huffmanSpecs[component.dcSelector].counts == nullptr) {
            raiseDecodeFailure(JpegError::huffmanTableMissing);
        }
        if (spectralEnd_ > 0 && tables_.huffmanSpecs[component.acSelector].counts == nullptr) {
            raiseDecodeFailure(JpegError::huffmanTableMissing);
        }
    }
}

void JpegDecoder::buildScanTables() {
    for (int slot = 0; slot < 8; ++slot) {
        const JpegHuffmanSpec& sent = tables_.huffmanSpecs[slot];
        if (sent.counts == nullptr) {
            continue;
        }
        if (decodingTables_[slot] == nullptr) {
            decodingTables_[slot] = static_cast<DecodingTable*>(pool_.take(sizeof(DecodingTable)));
        }
        if (!buildDecodingTable(*decodingTables_[slot], sent.counts, sent.symbols)) {
            raiseDecodeFailure(JpegError::huffmanCodesOverfull);
        }
    }
    for (int b = 0; b < blocksInMcu_; ++b) {
        const JpegScanComponent& component = perComponent_[mcuMembership_[b]];
        blockDcTable_[b] = decodingTables_[component.dcSelector];
        blockAcTable_[b] = decodingTables_[component.acSelector];
    }
}

void JpegDecoder::requireScanQuantTables() {
    for (int i = 0; i < scanComponentCount_; ++i) {
        const std::int32_t selector = frame_.components[scanComponents_[i]].quantSelector;
        if (selector > 3 || tables_.quantTables[selector] == nullptr) {
            raiseDecodeFailure(JpegError::quantTableMissing);
        }
    }
}

void JpegDecoder::resetScanState() {
    for (std::uint32_t& predictor : dcPredictor_) {
        predictor = 0;
    }
    endOfBandRun_ = 0;
    restart_ = {};
    if (tables_.restartInterval != 0) {
        restart_.toGo = tables_.restartInterval;
    }
}

void JpegDecoder::beginScanBits() {
    header_.handBack(input_);
    primeEntropyReader();
}

void JpegDecoder::setUpSequentialScan() {
    if (readMarker() != 0xDA) {
        raiseDecodeFailure(JpegError::unexpectedMarker);
    }
    parseScanHeader();
    // A first scan without every component is one of several: the picture is gathered in
    // whole-image planes from all of them before any row is formed.
    for (int c = 0; c < frame_.componentCount; ++c) {
        bool inScan = false;
        for (int i = 0; i < scanComponentCount_; ++i) {
            inScan = inScan || scanComponents_[i] == c;
        }
        coefficientsFromPlanes_ = coefficientsFromPlanes_ || !inScan;
    }
    setUpScan();
}

void JpegDecoder::setUpScan() {
    computeScanGeometry();
    // A sequential scan's MCU row is decoded straight into the output's coefficient buffer.
    if (!coefficientsFromPlanes_ && mcusPerScanLine_ * blocksInMcu_ > blocksPerMcuRow_) {
        raiseDecodeFailure(JpegError::scanRowTooWide);
    }
    checkScanTables();
    buildScanTables();
    requireScanQuantTables();
    resetScanState();
    // Scans into planes always read through the 64-bit reader (the same bits as the 32-bit one),
    // sequential rows on the fast path only.
    wideReader_ = fastPath_ || coefficientsFromPlanes_;
    beginScanBits();
}
