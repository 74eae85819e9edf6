// The tables the stream's segments define, filled by jpeg_tables.cpp wherever the marker loop
// meets a DHT, DQT or DRI segment (before the frame and between scans); the scans read them.
#pragma once

#include <cstdint>

// A Huffman table as sent: counts[1..16] and the symbols in code order.
struct JpegHuffmanSpec {
    std::uint8_t* counts = nullptr;
    std::uint8_t* symbols = nullptr;
};

struct JpegTables {
    JpegHuffmanSpec huffmanSpecs[8];  // DC tables 0-3, then AC tables 0-3
    // In natural order with the fast transform's scale factors folded in (scaled tables), else
    // as sent in zig-zag order.
    std::int16_t* quantTables[4] = {};
    std::int32_t restartInterval = 0;  // MCUs per interval, 0 for none

    // Forgets the tables held in the decoder's pool once it has freed them; the restart
    // interval stays, as the header fields read so far do.
    void forgetPoolBlocks() {
        for (JpegHuffmanSpec& sent : huffmanSpecs) {
            sent = {};
        }
        for (std::int16_t*& table : quantTables) {
            table = nullptr;
        }
    }
};
