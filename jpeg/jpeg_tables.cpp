// The table segments: Huffman tables as sent (DHT), quantisation tables (DQT), the restart
// interval (DRI), and the check that the frame's components have their quantisation tables.
#include "jpeg/jpeg_tables.h"

#include <algorithm>

#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "jpeg/quant_scaling.h"
#include "jpeg/zigzag.h"

// Reads table segments from the header bits into tables_, checking as it goes and reporting bad
// input through raiseDecodeFailure. The Huffman and quantisation parsers share one pattern: the
// segment length counts its own two bytes, and the rest is used up table by table until exactly
// nothing remains. Table storage comes from pool_ on first use of a slot and is overwritten by
// later definitions. The frame check then relies on a null pointer meaning a table was not
// defined.
void JpegDecoder::parseHuffmanTables() {
    const std::int32_t length = static_cast<std::int32_t>(getHeaderBits(16));
    if (length < 2) {
        raiseDecodeFailure(JpegError::huffmanBadLength);
    }
    std::int32_t remaining = length - 2;
    while (remaining != 0) {
        const std::uint32_t classAndDestination = getHeaderBits(8);
        std::uint8_t counts[17] = {};
        std::int32_t sum = 0;
        for (int n = 1; n <= 16; ++n) {
            counts[n] = static_cast<std::uint8_t>(getHeaderBits(8));
            sum += counts[n];
        }
        // Sixteen counts can add up to 4080, so this limit must come before the loop that fills
        // the 256-entry symbols array.
        if (sum > 255) {
            raiseDecodeFailure(JpegError::huffmanCountsOver255);
        }
        std::uint8_t symbols[256] = {};
        for (int i = 0; i < sum; ++i) {
            symbols[i] = static_cast<std::uint8_t>(getHeaderBits(8));
        }
        // A table takes one class byte, 16 counts and its symbols: with 12 symbols that is 29
        // bytes, so a length of 31 holds exactly one. Testing before the subtraction keeps
        // remaining from going negative and missing the loop's zero test.
        if (remaining < 17 + sum) {
            raiseDecodeFailure(JpegError::huffmanBadLength);
        }
        remaining -= 17 + sum;
        const std::uint32_t tableClass = classAndDestination >> 4;
        if (tableClass > 1) {
            raiseDecodeFailure(JpegError::huffmanBadClassOrSlot);
        }
        // For example, byte 0x11 gives 1 + 4 = 5, AC table 1.
        const std::uint32_t slot = (classAndDestination & 15) + 4 * tableClass;
        if (slot >= 8) {
            raiseDecodeFailure(JpegError::huffmanBadClassOrSlot);
        }
        JpegHuffmanSpec& sent = tables_.huffmanSpecs[slot];
        if (sent.counts == nullptr) {
            sent.counts = static_cast<std::uint8_t*>(pool_.take(17));
            sent.symbols = static_cast<std::uint8_t*>(pool_.take(256));
        }
        std::copy(counts, counts + 17, sent.counts);
        // Copying all 256 entries clears symbols left by a longer earlier table.
        std::copy(symbols, symbols + 256, sent.symbols);
    }
}

void JpegDecoder::parseQuantTables() {
    const std::int32_t length = static_cast<std::int32_t>(getHeaderBits(16));
    if (length < 2) {
        raiseDecodeFailure(JpegError::quantBadLength);
    }
    std::int32_t remaining = length - 2;
    while (remaining != 0) {
        const std::uint32_t precisionAndDestination = getHeaderBits(8);
        const std::uint32_t destination = precisionAndDestination & 15;
        if (destination > 3) {
            raiseDecodeFailure(JpegError::quantBadDestination);
        }
        const bool wide = (precisionAndDestination >> 4) != 0;
        if (tables_.quantTables[destination] == nullptr) {
            tables_.quantTables[destination] = static_cast<std::int16_t*>(pool_.take(128));
        }
        std::int16_t* table = tables_.quantTables[destination];
        for (int k = 0; k < 64; ++k) {
            const std::uint32_t value = getHeaderBits(wide ? 16 : 8);
            // Order and scaling are fixed here, so readers of the table must go by the same
            // scaledDequant_ value.
            if (scaledDequant_) {
                // Natural order, with the fast transform's scale factors folded in.
                const int z = zigzagToNatural[k];
                table[z] = scaledQuantEntry(value, z);
            } else {
                table[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));  // zig-zag order
            }
        }
        // One leading byte plus 64 entries of two bytes or one.
        const std::int32_t used = wide ? 129 : 65;
        if (remaining < used) {
            raiseDecodeFailure(JpegError::quantTableOverrun);
        }
        remaining -= used;
    }
}

void JpegDecoder::parseRestartInterval() {
    if (getHeaderBits(16) != 4) {
        raiseDecodeFailure(JpegError::badRestartLength);
    }
    tables_.restartInterval = static_cast<std::int32_t>(getHeaderBits(16));
}

void JpegDecoder::requireFrameQuantTables() {
    for (int c = 0; c < frame_.componentCount; ++c) {
        const std::int32_t selector = frame_.components[c].quantSelector;
        // The range test must come first, as it guards the index.
        if (selector > 3 || tables_.quantTables[selector] == nullptr) {
            raiseDecodeFailure(JpegError::quantTableMissing);
        }
    }
}
