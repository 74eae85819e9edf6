// MemoryJpegStream: block reads over a buffer, the end signalled with the last short delivery.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>

#include "pictures/memory_jpeg_stream.h"

namespace {

// The values 100 to 109 are distinct and nonzero, so a skipped, repeated or unwritten byte shows
// up against the zeroed buffers.
std::array<std::uint8_t, 10> tenBytes() {
    std::array<std::uint8_t, 10> b{};
    std::iota(b.begin(), b.end(), std::uint8_t{100});
    return b;
}

TEST(MemoryJpegStream, ShortDeliveryEndsTheStreamAndLaterReadsGiveNothing) {
    const auto source = tenBytes();
    MemoryJpegStream stream(source.data(), 10);
    std::array<std::uint8_t, 4096> buffer{};
    bool end = false;
    EXPECT_EQ(stream.read(buffer.data(), 4096, end), 10);
    EXPECT_TRUE(end);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), buffer.begin()));

    // A fresh flag, set to false, proves that the later read reports the end itself and does not
    // merely leave the earlier true in place.
    bool endAgain = false;
    EXPECT_EQ(stream.read(buffer.data(), 4096, endAgain), 0);
    EXPECT_TRUE(endAgain);
}

TEST(MemoryJpegStream, DeliversInOrderAcrossChunks) {
    const auto source = tenBytes();
    MemoryJpegStream stream(source.data(), 10);
    struct Step {
        std::int32_t ask, got;
        bool end;
    };
    // Asking for exactly what is left is not yet the end: the next, empty delivery is.
    const Step steps[] = {{4, 4, false}, {0, 0, false}, {4, 4, false}, {2, 2, false}, {1, 0, true}, {5, 0, true}};
    std::array<std::uint8_t, 10> got{};
    std::int32_t total = 0;
    for (const auto& s : steps) {
        bool end = false;
        // Each block lands behind the previous one. Once total is 10 the pointer is one past the
        // array, which is valid only because those reads deliver nothing.
        const std::int32_t n = stream.read(got.data() + total, s.ask, end);
        EXPECT_EQ(n, s.got) << "asked " << s.ask << " at " << total;
        EXPECT_EQ(end, s.end) << "asked " << s.ask << " at " << total;
        total += n;
    }
    EXPECT_EQ(got, source);
}

// A negative request must not count as a short delivery, or it would end the stream with all ten
// bytes still unread.
TEST(MemoryJpegStream, NegativeRequestOnAFreshStreamReadsNothingAndSetsNothing) {
    const auto source = tenBytes();
    MemoryJpegStream stream(source.data(), 10);
    std::array<std::uint8_t, 4> buffer{};
    bool end = false;
    EXPECT_EQ(stream.read(buffer.data(), -1, end), 0);
    EXPECT_FALSE(end);
    EXPECT_FALSE(stream.atEnd);
    EXPECT_EQ(stream.position, 0);
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{}));
}

// A null source is reported as -1, distinct from the 0 of an exhausted stream, and the end flag
// stays false.
TEST(MemoryJpegStream, NullBufferCannotBeRead) {
    MemoryJpegStream stream(nullptr, 10);
    std::array<std::uint8_t, 4> buffer{};
    bool end = false;
    EXPECT_EQ(stream.read(buffer.data(), 4, end), -1);
    EXPECT_FALSE(end);
}

TEST(MemoryJpegStream, EmptyOrNegativeSizeIsAtItsEndFromTheStart) {
    const auto source = tenBytes();
    // The source pointer is valid in both cases, so the size alone puts the stream at its end.
    for (const std::int32_t size : {0, -5}) {
        MemoryJpegStream stream(source.data(), size);
        EXPECT_TRUE(stream.atEnd);
        std::array<std::uint8_t, 4> buffer{};
        bool end = false;
        EXPECT_EQ(stream.read(buffer.data(), 4, end), 0) << size;
        EXPECT_TRUE(end) << size;
    }
}

}  // namespace
