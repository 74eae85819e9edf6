// The header bit reader with its hand-back, the entropy byte reader (stuffing, markers, end of
// stream) and the two entropy bit readers, which must deliver the same bits.
#include <gtest/gtest.h>

#include <random>

#include "jpeg/decode_failure.h"
#include "jpeg/entropy_bit_readers.h"
#include "jpeg/header_bit_reader.h"
#include "jpeg/input_buffer.h"
#include "tests/jpeg/memory_stream.h"

namespace {

// Joins a memory stream to an input buffer that is already filled once. The stream is declared
// first, so it exists before the buffer is attached to it and is destroyed after the buffer; chunk
// is passed to the stream, where a small value spreads the data over many reads.
struct BufferOver {
    explicit BufferOver(std::vector<std::uint8_t> bytes, std::int32_t chunk = 1 << 20) : stream(std::move(bytes), chunk) {
        input.attach(&stream);
        input.refillInput();
    }
    TestMemoryStream stream;
    JpegInputBuffer input;
};

// prime must come before the first peek or get. The widths cross byte borders on purpose: after 4
// bits (A), the next 8 take the low half of AB and the high half of CD, giving BC.
TEST(JpegHeaderBits, ReadsFieldsOfAnyWidthMostSignificantFirst) {
    BufferOver source({0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56, 0x78});
    JpegHeaderBitReader reader;
    reader.prime(source.input);
    EXPECT_EQ(reader.peekByte(), 0xABu);
    EXPECT_EQ(reader.get(source.input, 4), 0xAu);
    EXPECT_EQ(reader.get(source.input, 8), 0xBCu);
    EXPECT_EQ(reader.get(source.input, 12), 0xDEFu);
    EXPECT_EQ(reader.get(source.input, 16), 0x1234u);
    EXPECT_EQ(reader.get(source.input, 1), 0u);
    EXPECT_EQ(reader.get(source.input, 7), 0x56u);
    EXPECT_EQ(reader.get(source.input, 8), 0x78u);
    // Past the end: the alternating end bytes, FF first.
    EXPECT_EQ(reader.get(source.input, 16), 0xFFD9u);
}

// The reader fetches ahead of what it has delivered, so whoever reads the input next would miss
// bytes unless handBack returned them. The 40 test bytes are all different, so being off by one
// byte shows at once, and trying 1 to 29 consumed bytes covers many fill levels of the reader.
TEST(JpegHeaderBits, HandBackReturnsEveryByteFetchedButNotConsumed) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 40; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    }
    for (int consumed = 1; consumed < 30; ++consumed) {
        BufferOver source(bytes);
        JpegHeaderBitReader reader;
        reader.prime(source.input);
        for (int i = 0; i < consumed; ++i) {
            ASSERT_EQ(reader.get(source.input, 8), bytes[static_cast<std::size_t>(i)]);
        }
        reader.handBack(source.input);
        EXPECT_EQ(source.input.nextByte(), bytes[static_cast<std::size_t>(consumed)]) << "after " << consumed;
    }
}

// A stuffed FF 00 yields one FF and both bytes are passed, while FF followed by D3 is a marker and
// must stay in the input. Once nextByte has taken the marker, entropy reading continues with 56.
TEST(JpegEntropyBytes, StuffedZeroMarkerAndEndOfStream) {
    BufferOver source({0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56});
    EXPECT_EQ(nextEntropyByte(source.input), 0x12);
    EXPECT_EQ(nextEntropyByte(source.input), 0xFF);  // FF 00
    EXPECT_EQ(nextEntropyByte(source.input), 0x34);
    // At the marker: FF for as long as asked, the marker left unread.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(nextEntropyByte(source.input), 0xFF);
    }
    EXPECT_EQ(source.input.nextByte(), 0xFF);
    EXPECT_EQ(source.input.nextByte(), 0xD3);
    EXPECT_EQ(nextEntropyByte(source.input), 0x56);
    // The stream is exhausted: 1-bits.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(nextEntropyByte(source.input), 0xFF);
    }
}

// The final FF has no following byte to tell stuffing from a marker, and must still read as FF
// without failing.
TEST(JpegEntropyBytes, FfAsTheLastByteOfTheStreamReadsAsFf) {
    BufferOver source({0x77, 0xFF});
    EXPECT_EQ(nextEntropyByte(source.input), 0x77);
    EXPECT_EQ(nextEntropyByte(source.input), 0xFF);
    EXPECT_EQ(nextEntropyByte(source.input), 0xFF);
}

// Random entropy data with stuffed FFs and a marker at the end; the reference bits are the
// unstuffed bytes followed by 1-bits.
struct EntropyData {
    std::vector<std::uint8_t> stuffed;
    std::vector<std::uint8_t> plain;
};

// About one byte in five is forced to FF so that stuffing is frequent. An FF that comes from the
// random branch is stuffed as well, since the test looks at the value and not at how it arose.
EntropyData randomEntropyData(std::mt19937& random, int count) {
    EntropyData data;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = random() % 5 == 0 ? 0xFF : static_cast<std::uint8_t>(random());
        data.plain.push_back(byte);
        data.stuffed.push_back(byte);
        if (byte == 0xFF) {
            data.stuffed.push_back(0x00);
        }
    }
    data.stuffed.push_back(0xFF);
    data.stuffed.push_back(0xD9);
    return data;
}

// Builds the expected value one bit at a time, highest bit of each byte first. Bit 10, for
// example, is byte 1 shifted right by 7 - 2 = 5. Positions past the data count as 1, matching the
// FF bytes delivered at a marker.
std::uint32_t referenceBits(const std::vector<std::uint8_t>& plain, std::size_t bit, int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i, ++bit) {
        const std::size_t byte = bit / 8;
        const std::uint32_t b = byte < plain.size() ? (plain[byte] >> (7 - bit % 8)) & 1u : 1u;
        value = (value << 1) | b;
    }
    return value;
}

// Both readers take the same widths from equal copies of the data, so a failure shows which one
// left the reference. Chunks of 97 bytes make the stream's reads end at uneven places.
TEST(JpegEntropyBits, BothReadersDeliverTheStreamBitsThenOnes) {
    std::mt19937 random(1234);
    for (int trial = 0; trial < 20; ++trial) {
        const EntropyData data = randomEntropyData(random, 3000 + trial * 37);
        BufferOver narrowSource(data.stuffed, 97);
        BufferOver wideSource(data.stuffed, 97);
        JpegEntropyBitReader32 narrow;
        JpegEntropyBitReader64 wide;
        narrow.prime(narrowSource.input);
        wide.prime(wideSource.input);
        // The 64-bit reader has extra steps: hold after prime, ensure before each round of peeking
        // and taking, and release before the input is used directly again.
        wide.hold(wideSource.input);
        std::size_t bit = 0;
        // Going 200 bits beyond the data makes both readers deliver 1-bits while the marker waits
        // unread.
        while (bit < data.plain.size() * 8 + 200) {
            const int n = 1 + static_cast<int>(random() % 16);
            wide.ensure(wideSource.input);
            const std::uint32_t expected = referenceBits(data.plain, bit, n);
            ASSERT_EQ(narrow.peek16(), referenceBits(data.plain, bit, 16));
            ASSERT_EQ(wide.peek16(), referenceBits(data.plain, bit, 16));
            ASSERT_EQ(narrow.get(narrowSource.input, n), expected) << "bit " << bit;
            ASSERT_EQ(wide.get(wideSource.input, n), expected) << "bit " << bit;
            bit += static_cast<std::size_t>(n);
        }
        wide.release(wideSource.input);
        // Neither reader went past the end marker.
        EXPECT_EQ(narrowSource.input.nextByte(), 0xFF);
        EXPECT_EQ(narrowSource.input.nextByte(), 0xD9);
        EXPECT_EQ(wideSource.input.nextByte(), 0xFF);
        EXPECT_EQ(wideSource.input.nextByte(), 0xD9);
    }
}

// One refill gathers several 1000-byte reads until 4096 bytes are buffered, and bytesConsumed
// counts all of them at once. The next byte brings in the remaining 904; one is taken, so
// subtractUnread removes 903 and leaves 5000 - 903 = 4097.
TEST(JpegInputBuffer, CountsDeliveredBytesAndFailsOnAReadError) {
    std::vector<std::uint8_t> bytes(5000, 0x42);
    BufferOver source(bytes, 1000);
    EXPECT_EQ(source.input.available(), 4096);
    EXPECT_EQ(source.input.bytesConsumed(), 4096);
    for (int i = 0; i < 4096; ++i) {
        source.input.nextByte();
    }
    EXPECT_EQ(source.input.nextByte(), 0x42);
    EXPECT_EQ(source.input.bytesConsumed(), 5000);
    source.input.subtractUnread();
    EXPECT_EQ(source.input.bytesConsumed(), 4097);

    TestMemoryStream failing(bytes);
    // The very first read fails, so refillInput must throw instead of leaving an empty buffer
    // behind.
    failing.failAtRead = 0;
    JpegInputBuffer input;
    input.attach(&failing);
    bool raised = false;
    try {
        input.refillInput();
    } catch (const JpegDecodeFailure& failure) {
        raised = failure.code == -232;
    }
    EXPECT_TRUE(raised);
}

}  // namespace
