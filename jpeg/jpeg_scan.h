// The scan being decoded, filled by jpeg_scan.cpp from each scan header: which components it
// holds and with which tables, its spectral band and bit position (progressive frames), and its
// geometry. The entropy decoding loops read it.
#pragma once

#include <cstdint>

#include "jpeg/huffman_decoding_table.h"
#include "jpeg/jpeg_frame.h"

// A frame component's part in the scan: its Td and Ta + 4, and its block grid.
struct JpegScanComponent {
    std::int32_t dcSelector = 0;
    std::int32_t acSelector = 0;
    std::int32_t widthInBlocks = 0;
    std::int32_t heightInBlocks = 0;
};

struct JpegScan {
    static constexpr int maxBlocksInMcu = 10;

    std::int32_t scanComponentCount = 0;
    std::int32_t scanComponents[JpegFrame::maxComponents] = {};  // frame component of each
    JpegScanComponent perComponent[JpegFrame::maxComponents];    // by frame component
    std::int32_t spectralStart = 0;
    std::int32_t spectralEnd = 63;
    std::int32_t approxHigh = 0;
    std::int32_t approxLow = 0;
    std::int32_t mcusPerScanLine = 0;
    std::int32_t mcuRowsInScan = 0;
    std::int32_t blocksInMcu = 0;
    std::int32_t mcuMembership[maxBlocksInMcu] = {};  // frame component of each block of an MCU
    const DecodingTable* blockDcTable[maxBlocksInMcu] = {};
    const DecodingTable* blockAcTable[maxBlocksInMcu] = {};
    // Built for every scan from the tables as sent, in the decoder's pool.
    DecodingTable* decodingTables[8] = {};

    // Forgets the decoding tables held in the decoder's pool once it has freed them.
    void forgetPoolBlocks() {
        for (DecodingTable*& table : decodingTables) {
            table = nullptr;
        }
    }
};
