// Hand-built JPEG byte streams for the decoder's tests. The Huffman tables it writes give every
// symbol 0x00..0xFE an 8-bit code equal to the symbol itself, so entropy data is written as
// symbol bytes followed by value bits.
#pragma once

#include <cstdint>
#include <vector>

struct TestComponent {
    int id;
    int h;
    int v;
    int quantSelector;
};

struct TestScanComponent {
    int id;
    int dcTable;
    int acTable;
};

class JpegStreamBuilder {
public:
    JpegStreamBuilder& raw(std::initializer_list<std::uint8_t> values);
    JpegStreamBuilder& soi() { return raw({0xFF, 0xD8}); }
    JpegStreamBuilder& eoi() { return raw({0xFF, 0xD9}); }
    // FF marker, a length of payload + 2, the payload.
    JpegStreamBuilder& segment(std::uint8_t marker, const std::vector<std::uint8_t>& payload);
    // An 8-bit table with every entry `value`.
    JpegStreamBuilder& quantTable(int destination, std::uint8_t value);
    JpegStreamBuilder& frame(std::uint8_t marker, int width, int height, const std::vector<TestComponent>& components);
    // The identity table of class 0 (DC) or 1 (AC) at `destination`.
    JpegStreamBuilder& identityHuffmanTable(int tableClass, int destination);
    JpegStreamBuilder& restartInterval(int mcus);
    JpegStreamBuilder& scan(const std::vector<TestScanComponent>& components, int ss = 0, int se = 63, int ah = 0, int al = 0);

    // A grey frame of the given size with tables and a baseline scan header, ready for data.
    JpegStreamBuilder& greyBaselineHeader(int width, int height, std::uint8_t quant = 1);

    // Entropy-coded data: `count` bits of `value`, most significant first (with FF stuffing).
    JpegStreamBuilder& bits(std::uint32_t value, int count);
    JpegStreamBuilder& symbol(std::uint8_t rs) { return bits(rs, 8); }
    // A coefficient: symbol (run << 4 | size) and the value bits.
    JpegStreamBuilder& acValue(int run, int value);
    // A DC difference: its size symbol and value bits.
    JpegStreamBuilder& dcValue(int value);
    JpegStreamBuilder& endOfBlock() { return symbol(0x00); }
    // Pads the last byte with 1-bits.
    JpegStreamBuilder& flush();
    JpegStreamBuilder& restartMarker(int n);

    std::vector<std::uint8_t> bytes;

private:
    void byte(std::uint8_t value);
    std::uint32_t pending_ = 0;
    int pendingBits_ = 0;
};

// The size (bits) of a coefficient value and its bit pattern.
int valueSize(int value);
std::uint32_t valueBits(int value);
