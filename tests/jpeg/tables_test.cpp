// Huffman table building (codes longer than 8 bits, overfull counts), value extension, the
// zig-zag order, the scaled quantisation entries and the block pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "jpeg/block_pool.h"
#include "jpeg/entropy_bit_readers.h"
#include "jpeg/huffman_decoding_table.h"
#include "jpeg/jpeg_errors.h"
#include "jpeg/quant_scaling.h"
#include "jpeg/zigzag.h"
#include "tests/jpeg/memory_stream.h"
#include "tests/jpeg/stream_builder.h"

namespace {

struct Code {
    // Right-aligned: the code occupies the low `length` bits, the form that the builder's bits()
    // takes.
    std::uint32_t bits;
    int length;
    int symbol;
};

// The canonical codes of a count table (JPEG Annex C).
std::vector<Code> canonicalCodes(const std::uint8_t counts[17], const std::uint8_t* symbols) {
    std::vector<Code> codes;
    std::uint32_t code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length]; ++i) {
            codes.push_back({code++, length, symbols[index++]});
        }
        // Moving to the next length appends a 0 to the next free code. With one code each of
        // lengths 1, 2 and 3 this gives 0, 10 and 110.
        code <<= 1;
    }
    return codes;
}

// Symbols in use must be distinct, because codeLength is indexed by symbol and a repeated one
// could hold only one of its lengths.
void expectEveryCodeDecodes(const std::uint8_t counts[17], const std::uint8_t symbols[256]) {
    DecodingTable table;
    ASSERT_TRUE(buildDecodingTable(table, counts, symbols));
    const std::vector<Code> codes = canonicalCodes(counts, symbols);
    // All codes back to back, then a marker; each must decode to its symbol and length.
    JpegStreamBuilder b;
    for (const Code& code : codes) {
        b.bits(code.bits, code.length);
    }
    // The padding completes the last byte so that the marker starts on a byte boundary.
    b.flush().eoi();
    TestMemoryStream stream(b.bytes);
    JpegInputBuffer input;
    input.attach(&stream);
    input.refillInput();
    JpegEntropyBitReader32 narrow;
    narrow.prime(input);
    for (const Code& code : codes) {
        EXPECT_EQ(table.codeLength[code.symbol], code.length);
        // Nothing realigns the reader between codes, so consuming a wrong number of bits for one
        // code would also upset those after it.
        EXPECT_EQ(decodeSymbol(table, narrow, input), code.symbol) << "length " << code.length;
    }
}

TEST(JpegHuffmanTable, CodesOfEveryLengthUpTo16Decode) {
    // One code of each length 1..15 and two of 16: a complete code with a deep tree.
    std::uint8_t counts[17] = {};
    std::uint8_t symbols[256] = {};
    for (int n = 1; n <= 15; ++n) {
        counts[n] = 1;
    }
    // The second 16-bit code makes the set complete: 1/2 + 1/4 + ... + 1/32768 + 2/65536 is
    // exactly 1, so the last code is sixteen ones.
    counts[16] = 2;
    for (int i = 0; i < 17; ++i) {
        // Steps of 11 from 200 down to 24 keep the 17 symbols distinct and within a byte.
        symbols[i] = static_cast<std::uint8_t>(200 - i * 11);
    }
    expectEveryCodeDecodes(counts, symbols);
}

TEST(JpegHuffmanTable, ManyCodesLongerThan8BitsDecode) {
    std::uint8_t counts[17] = {};
    std::uint8_t symbols[256] = {};
    counts[2] = 1;
    counts[4] = 3;
    counts[9] = 100;
    counts[12] = 90;
    counts[16] = 60;
    // The counts add up to 254. Since 37 is odd, i * 37 + 5 doesn't repeat modulo 256, so the
    // symbols are distinct.
    for (int i = 0; i < 254; ++i) {
        symbols[i] = static_cast<std::uint8_t>((i * 37 + 5) & 0xFF);
    }
    expectEveryCodeDecodes(counts, symbols);
}

TEST(JpegHuffmanTable, ShortCodesFillTheirLookupSpans) {
    std::uint8_t counts[17] = {};
    std::uint8_t symbols[256] = {7, 9, 11};
    counts[1] = 1;  // 0
    counts[2] = 1;  // 10
    counts[3] = 1;  // 110
    DecodingTable table;
    ASSERT_TRUE(buildDecodingTable(table, counts, symbols));
    // The lookup is indexed by the next 8 bits, so a code of n bits owns 2^(8 - n) neighbouring
    // entries. Code 0 covers 0 to 127, code 10 covers 128 to 191 and code 110 covers 192 to 223.
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(table.lookup[i], 7);
    }
    for (int i = 128; i < 192; ++i) {
        EXPECT_EQ(table.lookup[i], 9);
    }
    for (int i = 192; i < 224; ++i) {
        EXPECT_EQ(table.lookup[i], 11);
    }
    // Index 224 is 11100000, the first whose leading bits match none of the three codes.
    EXPECT_EQ(table.lookup[224], 0);  // no code
}

TEST(JpegHuffmanTable, CountsThatOverfillTheirLengthsAreRefused) {
    std::uint8_t counts[17] = {};
    std::uint8_t symbols[256] = {};
    counts[1] = 2;
    counts[2] = 1;  // 0, 1 and then 10: no room
    DecodingTable table;
    EXPECT_FALSE(buildDecodingTable(table, counts, symbols));
    // Without the 2-bit code, the two 1-bit codes fill the space exactly, which is allowed. The
    // same table object is built again after the refusal.
    counts[2] = 0;
    EXPECT_TRUE(buildDecodingTable(table, counts, symbols));
}

// Reads bits from a fixed 32-bit pattern, for checking the one-step table against the stepwise
// decode.
struct PatternReader {
    std::uint32_t bits;
    int consumed = 0;
    // The left shift drops the bits already used, leaving the next 16 at the top; zeros enter from
    // below. consumed must stay under 32, since a shift by the full width is undefined.
    std::uint32_t peek16() const { return (bits << consumed) >> 16; }
    // The unnamed parameter takes the place of the input buffer that decodeSymbol passes along; a
    // fixed pattern needs no refill.
    void consume(int&, int n) { consumed += n; }
};

TEST(JpegHuffmanTable, OneStepEntriesAgreeWithTheStepwiseDecode) {
    std::uint8_t counts[17] = {};
    std::uint8_t symbols[256] = {};
    // A mix of short codes and 9- and 10-bit codes, symbols of every run and size.
    counts[2] = 1;
    counts[3] = 2;
    counts[5] = 4;
    counts[7] = 10;
    counts[9] = 40;
    counts[10] = 60;
    counts[16] = 100;
    for (int i = 0; i < 217; ++i) {
        symbols[i] = static_cast<std::uint8_t>((i * 53 + 1) & 0xFF);
    }
    // Both symbols without value bits are put on short codes, 00 and the 5-bit 10010, so that they
    // get many index patterns.
    symbols[0] = 0x00;  // end of block
    symbols[5] = 0xF0;  // zero run
    DecodingTable table;
    ASSERT_TRUE(buildDecodingTable(table, counts, symbols));
    int oneStep = 0;
    for (std::uint32_t index = 0; index < (1u << fastAcBits); ++index) {
        const std::int32_t entry = table.fastAc[index];
        // This exact value means the entry leaves the work to the stepwise decode, so there is
        // nothing to compare.
        if (entry == fastAcInSteps) {
            continue;
        }
        EXPECT_EQ(entry & fastAcInSteps, 0) << index;
        ++oneStep;
        // The index sits in the top bits, where a reader would see it, and the bits below are
        // filled with ones.
        PatternReader reader{(index << (32 - fastAcBits)) | ((1u << (32 - fastAcBits)) - 1)};
        int unused = 0;
        const int rs = decodeSymbol(table, reader, unused);
        const int size = rs & 15;
        // An entry packs the total bits used in its low byte, the run in bits 8 to 11 and the
        // signed value from bit 16 up. Symbol 0x36 on the 3-bit code 010 means run 3 and size 6,
        // so the low byte would be 3 + 6 = 9.
        EXPECT_EQ((entry >> 8) & 15, rs >> 4) << index;
        // End of block and zero runs carry no value, so the low byte is the code length alone.
        // Leaving here also keeps size above 0 for the value check.
        if (size == 0) {
            EXPECT_NE(entry & fastAcNoValue, 0) << index;
            EXPECT_EQ(entry & 0xFF, reader.consumed) << index;
            continue;
        }
        // decodeSymbol consumed only the code, so the value bits now lead the 16-bit window and
        // the shift keeps just `size` of them.
        const std::uint32_t raw = reader.peek16() >> (16 - size);
        EXPECT_EQ(entry >> 16, extendValue(raw, size)) << index;
        EXPECT_EQ(entry & 0xFF, reader.consumed + size) << index;
        // Code and value must both lie inside the index, or the entry would depend on bits it
        // never saw.
        EXPECT_LE(reader.consumed + size, fastAcBits);
    }
    // Guards against an empty pass: a table that sent every index to the stepwise decode would
    // skip all the checks above.
    EXPECT_GT(oneStep, 500);
}

TEST(JpegValueExtension, SizesAndValues) {
    struct Case {
        std::uint32_t v;
        int s;
        std::int32_t expected;
    };
    // A value whose top bit is 0 stands for v - 2^s + 1, so 3 in 3 bits is 3 - 7 = -4. With the
    // top bit set it stands for itself, so 5 in 3 bits stays 5.
    const Case cases[] = {{0, 1, -1},      {1, 1, 1},         {0, 2, -3},          {1, 2, -2},          {2, 2, 2},
                          {3, 2, 3},       {0, 8, -255},      {127, 8, -128},      {128, 8, 128},       {0, 16, -65535},
                          {32767, 16, -32768}, {32768, 16, 32768}, {65535, 16, 65535}, {5, 3, 5},          {3, 3, -4}};
    for (const Case& c : cases) {
        EXPECT_EQ(extendValue(c.v, c.s), c.expected) << c.v << " in " << c.s << " bits";
    }
}

TEST(JpegZigzag, IsAPermutationInTheStandardOrder) {
    bool seen[64] = {};
    for (int k = 0; k < 64; ++k) {
        // An assertion that stops the test, because the value indexes seen next. 64 values below
        // 64 without a repeat form a permutation.
        ASSERT_LT(zigzagToNatural[k], 64);
        EXPECT_FALSE(seen[zigzagToNatural[k]]);
        seen[zigzagToNatural[k]] = true;
    }
    // Spot checks of the path, since a permutation alone could have another order: right of the
    // first entry, below it, the third row, then on to the bottom left (56) and bottom right (63)
    // corners.
    EXPECT_EQ(zigzagToNatural[1], 1);
    EXPECT_EQ(zigzagToNatural[2], 8);
    EXPECT_EQ(zigzagToNatural[3], 16);
    EXPECT_EQ(zigzagToNatural[5], 2);
    EXPECT_EQ(zigzagToNatural[35], 56);
    EXPECT_EQ(zigzagToNatural[63], 63);
}

TEST(JpegQuantScaling, ScaleFactorsAndScaledEntries) {
    // The factors carry 14 fraction bits, so 16384 is 1.0.
    const std::int32_t firstRow[8] = {16384, 22725, 21407, 19266, 16384, 12873, 8867, 4520};
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(aanScaleFactor(v), firstRow[v]);
        // Position v * 8 lies v rows down in the first column and mirrors position v in the first
        // row.
        EXPECT_EQ(aanScaleFactor(v * 8), firstRow[v]);  // symmetric
    }
    EXPECT_EQ(aanScaleFactor(9), 31521);
    EXPECT_EQ(aanScaleFactor(63), 1247);
    // The product is rounded and shifted right by 12, which leaves 2 of the 14 fraction bits:
    // (16384 + 2048) >> 12 = 4, or 1.0 in quarters.
    EXPECT_EQ(scaledQuantEntry(1, 0), 4);
    EXPECT_EQ(scaledQuantEntry(1, 9), 8);  // (31521 + 2048) >> 12
    EXPECT_EQ(scaledQuantEntry(16, 0), 64);
    // A 16-bit value wraps to 16 bits: (65535 x 16384 + 2048) >> 12 = 262140 -> 0xFFFC.
    EXPECT_EQ(scaledQuantEntry(65535, 0), static_cast<std::int16_t>(-4));
}

TEST(JpegBlockPool, TheHundredAndFirstAllocationFails) {
    JpegBlockPool pool;
    JpegError::Code status = JpegError::none;
    for (int i = 0; i < JpegBlockPool::slotCount; ++i) {
        auto* block = static_cast<std::uint8_t*>(pool.allocate(24, status));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        // Checks that a fresh block comes zeroed over its whole requested size.
        for (int j = 0; j < 24; ++j) {
            EXPECT_EQ(block[j], 0);
        }
    }
    EXPECT_EQ(pool.allocate(24, status), nullptr);
    EXPECT_EQ(status, JpegError::poolFull);
    // Freeing must make a full pool usable again, which the last allocation confirms.
    pool.freeAll();
    EXPECT_EQ(pool.usedSlots(), 0);
    EXPECT_NE(pool.allocate(24, status), nullptr);
}

TEST(JpegBlockPool, HeapRefusalIsReported) {
    JpegBlockPool pool;
    JpegError::Code status = JpegError::none;
    // So close to the top of the range, adding more than 4 bytes of padding or header would wrap
    // to a tiny size, and the request could wrongly succeed.
    EXPECT_EQ(pool.allocate(SIZE_MAX - 4, status), nullptr);
    EXPECT_EQ(status, JpegError::outOfMemory);
    // A refused request must not use up a slot.
    EXPECT_EQ(pool.usedSlots(), 0);
}

}  // namespace
