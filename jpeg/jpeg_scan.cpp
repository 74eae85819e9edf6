// The scan: its header, its geometry (MCUs per line and rows, the blocks of an MCU), the tables
// its blocks decode with, and the hand-over to the entropy decoder at its first bit.
#include "jpeg/jpeg_scan.h"

#include <algorithm>

#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"

namespace {

// Turns a scan header into what the entropy loops need before their first bit. parseScanHeader
// maps component ids to frame indices and records the selectors, band and bit positions. setUpScan
// then computes the geometry, checks and builds the tables, resets the entropy state and passes
// the input from the header reader to the entropy reader. The geometry comes first because its
// list of blocks decides which tables each block of an MCU gets. useAllFrameComponents reuses that
// step to describe the whole frame instead of one scan.
constexpr int ceilDiv(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

void JpegDecoder::parseScanHeader() {
    const std::int32_t length = static_cast<std::int32_t>(getHeaderBits(16));
    const std::int32_t count = static_cast<std::int32_t>(getHeaderBits(8));
    // The length counts its own two bytes, the count, two bytes per component and three closing
    // bytes: 12 for three components.
    if (length - 3 != 2 * count + 3 || count < 1 || count > maxComponents) {
        raiseDecodeFailure(JpegError::badScanHeader);
    }
    scan_.scanComponentCount = count;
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
        scan_.scanComponents[i] = found;
        scan_.perComponent[found].dcSelector = static_cast<std::int32_t>(tables >> 4);
        // The eight table slots hold DC tables in 0 to 3 and AC tables in 4 to 7, so a byte of
        // 0x11 selects slots 1 and 5.
        scan_.perComponent[found].acSelector = static_cast<std::int32_t>(tables & 15) + 4;
    }
    scan_.spectralStart = static_cast<std::int32_t>(getHeaderBits(8));
    scan_.spectralEnd = static_cast<std::int32_t>(getHeaderBits(8));
    scan_.approxHigh = static_cast<std::int32_t>(getHeaderBits(4));
    scan_.approxLow = static_cast<std::int32_t>(getHeaderBits(4));
    // The fields are read in any case to move past them, but a sequential scan always covers the
    // full band.
    if (!frame_.progressive) {
        scan_.spectralStart = 0;
        scan_.spectralEnd = 63;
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
        // Rounds up twice, first to the component's samples, then to blocks: width 17 at half
        // resolution gives 9 samples and 2 blocks.
        scan_.perComponent[c].widthInBlocks = ceilDiv(ceilDiv(frame_.width * component.hSamp, hMax), 8);
        scan_.perComponent[c].heightInBlocks = ceilDiv(ceilDiv(frame_.height * component.vSamp, vMax), 8);
    }
    // A scan of one component leaves out the padding blocks. At width 17 with hSamp and hMax 2 it
    // has 3 blocks per line, while an interleaved scan has 2 MCUs with 4.
    if (scan_.scanComponentCount == 1) {
        const JpegScanComponent& only = scan_.perComponent[scan_.scanComponents[0]];
        scan_.mcusPerScanLine = only.widthInBlocks;
        scan_.mcuRowsInScan = only.heightInBlocks;
        scan_.blocksInMcu = 1;
        scan_.mcuMembership[0] = scan_.scanComponents[0];
        return;
    }
    scan_.mcusPerScanLine = ceilDiv(ceilDiv(frame_.width, 8), hMax);
    scan_.mcuRowsInScan = ceilDiv(ceilDiv(frame_.height, 8), vMax);
    int blocks = 0;
    for (int i = 0; i < scan_.scanComponentCount; ++i) {
        const JpegFrameComponent& component = frame_.components[scan_.scanComponents[i]];
        blocks += component.hSamp * component.vSamp;
    }
    // Checked before the list is filled, because mcuMembership has just maxBlocksInMcu entries.
    // Sampling 2x2, 1x1, 1x1 needs 6 and lists 0, 0, 0, 0, 1, 2.
    if (blocks > maxBlocksInMcu) {
        raiseDecodeFailure(JpegError::mcuTooManyBlocks);
    }
    scan_.blocksInMcu = 0;
    for (int i = 0; i < scan_.scanComponentCount; ++i) {
        const JpegFrameComponent& component = frame_.components[scan_.scanComponents[i]];
        for (int b = 0; b < component.hSamp * component.vSamp; ++b) {
            scan_.mcuMembership[scan_.blocksInMcu++] = scan_.scanComponents[i];
        }
    }
}

void JpegDecoder::checkScanTables() {
    for (int i = 0; i < scan_.scanComponentCount; ++i) {
        const JpegScanComponent& component = scan_.perComponent[scan_.scanComponents[i]];
        // Only tables the band uses are required: a progressive DC scan passes without an AC
        // table, and an AC scan without a DC table.
        if (scan_.spectralStart == 0 && tables_.huffmanSpecs[component.dcSelector].counts == nullptr) {
            raiseDecodeFailure(JpegError::huffmanTableMissing);
        }
        if (scan_.spectralEnd > 0 && tables_.huffmanSpecs[component.acSelector].counts == nullptr) {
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
        // A slot's memory is taken once and its contents are rebuilt for later scans, since the
        // tables as sent may change in between.
        if (scan_.decodingTables[slot] == nullptr) {
            scan_.decodingTables[slot] = static_cast<DecodingTable*>(pool_.take(sizeof(DecodingTable)));
        }
        if (!buildDecodingTable(*scan_.decodingTables[slot], sent.counts, sent.symbols)) {
            raiseDecodeFailure(JpegError::huffmanCodesOverfull);
        }
    }
    // An entry can be null when the band does not use that table; checkScanTables has already
    // refused the scan if a needed one is absent.
    for (int b = 0; b < scan_.blocksInMcu; ++b) {
        const JpegScanComponent& component = scan_.perComponent[scan_.mcuMembership[b]];
        scan_.blockDcTable[b] = scan_.decodingTables[component.dcSelector];
        scan_.blockAcTable[b] = scan_.decodingTables[component.acSelector];
    }
}

void JpegDecoder::requireScanQuantTables() {
    for (int i = 0; i < scan_.scanComponentCount; ++i) {
        const std::int32_t selector = frame_.components[scan_.scanComponents[i]].quantSelector;
        // The range test comes first, so that the lookup cannot index past slot 3.
        if (selector > 3 || tables_.quantTables[selector] == nullptr) {
            raiseDecodeFailure(JpegError::quantTableMissing);
        }
    }
}

void JpegDecoder::useAllFrameComponents() {
    // The output walks all components in frame order.
    scan_.scanComponentCount = frame_.componentCount;
    for (int c = 0; c < frame_.componentCount; ++c) {
        scan_.scanComponents[c] = c;
    }
    // Must follow the new component count, which decides between single-block and interleaved
    // MCUs.
    computeScanGeometry();
}

void JpegDecoder::beginScanBits() {
    // Both readers draw on the same input, so the header reader gives back what it holds before
    // the entropy reader is primed.
    header_.handBack(input_);
    primeEntropyReader();
}

void JpegDecoder::setUpScan() {
    computeScanGeometry();
    // A sequential scan's MCU row is decoded straight into the output's coefficient buffer.
    if (!planes_.inUse && scan_.mcusPerScanLine * scan_.blocksInMcu > output_.blocksPerMcuRow) {
        raiseDecodeFailure(JpegError::scanRowTooWide);
    }
    // Runs before the tables are built, so that a scan lacking one fails before any decoding.
    checkScanTables();
    buildScanTables();
    requireScanQuantTables();
    resetEntropyState();
    chooseReader();
    beginScanBits();
}
