/*
 * Turns the code counts and symbols of a Huffman table into the lookups used for decoding. Codes
 * are assigned in increasing order: those of up to 8 bits fill the first-level lookup, longer ones
 * grow a binary tree below it. The combined AC table comes last because it is derived by decoding
 * through the finished lookup, tree and code lengths.
 */
#include "jpeg/huffman_decoding_table.h"

#include <cstring>

namespace {

// Nodes are the odd negatives -1, -3, -5 and so on, so each owns two adjacent tree slots: -3 has
// its 1-child at 2 and its 0-child at 3. A zero slot counts as empty, which relies on the table
// having been cleared first.
void placeLongCode(DecodingTable& table, std::uint32_t code, int length, int symbol, std::int32_t& nextNode) {
    std::int32_t& first = table.lookup[code >> (length - 8)];
    if (first == 0) {
        first = nextNode;
        nextNode -= 2;
    }
    std::int32_t node = first;
    for (int bit = length - 9; bit >= 0; --bit) {
        const bool one = ((code >> bit) & 1u) != 0;
        std::int32_t& child = one ? table.tree[-1 - node] : table.tree[-node];
        if (bit == 0) {
            child = symbol;
            return;
        }
        if (child == 0) {
            child = nextNode;
            nextNode -= 2;
        }
        node = child;
    }
}

void buildFastAcTable(DecodingTable& table) {
    for (std::uint32_t bits = 0; bits < (1u << fastAcBits); ++bits) {
        table.fastAc[bits] = fastAcInSteps;
        // Decode the symbol as decodeSymbol would, seeing only these bits.
        const std::uint32_t window = bits << (16 - fastAcBits);
        int symbol = table.lookup[window >> 8];
        int length;
        if (symbol >= 0) {
            length = table.codeLength[symbol];
        } else {
            length = 8;
            while (symbol < 0 && length < fastAcBits) {
                const bool one = ((window >> (15 - length)) & 1u) != 0;
                symbol = one ? table.tree[-1 - symbol] : table.tree[-symbol];
                ++length;
            }
            if (symbol < 0) {
                continue;
            }
        }
        const int run = symbol >> 4;
        const int size = symbol & 15;
        // Length 0 means the slot led to symbol 0 without that symbol having a code.
        if (length == 0 || length + size > fastAcBits) {
            continue;
        }
        if (size == 0) {
            table.fastAc[bits] = fastAcNoValue + run * 256 + length;
            continue;
        }
        const std::uint32_t raw = (bits >> (fastAcBits - length - size)) & ((1u << size) - 1);
        const std::int32_t value = extendValue(raw, size);
        // Multiplied, not shifted, as the value may be negative: run 1, size 2, a 4-bit code and
        // raw bits 01 give value -2 and -2 * 65536 + 256 + 6.
        table.fastAc[bits] = value * 65536 + run * 256 + length + size;
    }
}

}  // namespace

bool buildDecodingTable(DecodingTable& table, const std::uint8_t counts[17], const std::uint8_t symbols[256]) {
    std::memset(&table, 0, sizeof table);
    std::int32_t nextNode = -1;
    std::uint32_t code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length]; ++i) {
            // A code that does not fit its length would index past the tables.
            if (code >= (1u << length) || index > 255) {
                return false;
            }
            const int symbol = symbols[index++];
            table.codeLength[symbol] = static_cast<std::uint8_t>(length);
            if (length <= 8) {
                // Every 8-bit pattern starting with the code gets the symbol: 6-bit code 5 fills
                // entries 20 to 23.
                const int span = 1 << (8 - length);
                const int start = static_cast<int>(code) << (8 - length);
                for (int j = 0; j < span; ++j) {
                    table.lookup[start + j] = symbol;
                }
            } else {
                placeLongCode(table, code, length, symbol, nextNode);
            }
            ++code;
        }
        // The next length continues from the last code plus one, with a 0 appended.
        code <<= 1;
    }
    buildFastAcTable(table);
    return true;
}
