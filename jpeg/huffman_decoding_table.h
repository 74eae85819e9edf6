// Huffman decoding tables (code assignment of JPEG Annex C) and symbol decoding.
#pragma once

#include <cstdint>

constexpr int fastAcBits = 10;
constexpr std::int32_t fastAcNoValue = 1 << 12;
constexpr std::int32_t fastAcInSteps = 1 << 13;
constexpr std::int32_t fastAcRunField = 0xF00;

// An 8-bit first-level lookup, each symbol's code length, and a binary tree for codes longer than
// 8 bits (internal nodes negative, leaves the symbols 0-255); plus a combined table that decodes
// short AC codes together with their value in one step.
struct DecodingTable {
    std::int32_t lookup[256];     // by the next 8 bits: symbol (>= 0) or tree node (< 0)
    std::uint8_t codeLength[256]; // by symbol
    std::int32_t tree[512];       // node v: child for bit 1 at [-1 - v], for bit 0 at [-v]
    // By the next fastAcBits bits, for an AC code whose value bits also lie within them:
    // value << 16 | fastAcNoValue (EOB or ZRL) | run << 8 | code and value length; fastAcInSteps
    // where the symbol must be decoded in steps.
    std::int32_t fastAc[1 << fastAcBits];
};

// Builds `table` from counts[1..16] (codes per length) and the symbols in code order. False when
// the counts describe more codes of some length than that length can hold.
bool buildDecodingTable(DecodingTable& table, const std::uint8_t counts[17], const std::uint8_t symbols[256]);

// One symbol from a bit reader that shows at least 16 bits (peek16) and consumes any number.
template <typename Reader, typename Input>
inline int decodeSymbol(const DecodingTable& table, Reader& reader, Input& input) {
    const std::uint32_t window = reader.peek16();
    int entry = table.lookup[window >> 8];
    if (entry >= 0) {
        reader.consume(input, table.codeLength[entry]);
        return entry;
    }
    int bit = 8;
    while (entry < 0 && bit < 16) {
        const bool one = ((window >> (15 - bit)) & 1u) != 0;
        entry = one ? table.tree[-1 - entry] : table.tree[-entry];
        ++bit;
    }
    reader.consume(input, bit);
    return entry < 0 ? 0 : entry;
}

// Value extension: v read in s bits (s >= 1) stands for v when v >= 2^(s-1), else v - 2^s + 1.
inline std::int32_t extendValue(std::uint32_t v, int s) {
    const std::int32_t value = static_cast<std::int32_t>(v);
    return value < (1 << (s - 1)) ? value - (1 << s) + 1 : value;
}
