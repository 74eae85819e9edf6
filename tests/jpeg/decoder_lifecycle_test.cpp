// The decoder's public operations over their lifecycle: construction failures, start, readRow
// past the end, the stream's open and close calls, row geometry and chunked input.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "tests/jpeg/memory_stream.h"
#include "tests/jpeg/stream_builder.h"

namespace {

// A grey image whose every block has DC difference `dc` (after the first, 0) and one AC value.
std::vector<std::uint8_t> greyImage(int width, int height) {
    JpegStreamBuilder b;
    b.greyBaselineHeader(width, height);
    const int blocks = ((width + 7) / 8) * ((height + 7) / 8);
    for (int i = 0; i < blocks; ++i) {
        b.dcValue(i == 0 ? 80 : (i % 3) - 1).acValue(0, 35 - (i % 7) * 10).acValue(2, -15).endOfBlock();
    }
    return b.flush().eoi().bytes;
}

// A three-component image with luma sampled h x v, every block carrying a DC and an AC value.
std::vector<std::uint8_t> colourImage(int width, int height, int h, int v) {
    JpegStreamBuilder b;
    b.soi()
        .quantTable(0, 2)
        .quantTable(1, 3)
        .frame(0xC0, width, height, {{1, h, v, 0}, {2, 1, 1, 1}, {3, 1, 1, 1}})
        .identityHuffmanTable(0, 0)
        .identityHuffmanTable(1, 0)
        .scan({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    const int mcus = ((width + 8 * h - 1) / (8 * h)) * ((height + 8 * v - 1) / (8 * v));
    for (int m = 0; m < mcus; ++m) {
        for (int y = 0; y < h * v; ++y) {
            b.dcValue(m == 0 && y == 0 ? 40 : (m + y) % 5 - 2).acValue(0, 25 - y * 10).endOfBlock();
        }
        b.dcValue(m == 0 ? -20 : m % 3 - 1).acValue(1, 12).endOfBlock();
        b.dcValue(m == 0 ? 30 : 1 - m % 3).acValue(0, -9).endOfBlock();
    }
    return b.flush().eoi().bytes;
}

TEST(JpegDecoderLifecycle, ReadFailureOnTheFirstFillFailsConstructionAndClosesOnce) {
    TestMemoryStream stream(greyImage(8, 8));
    stream.failAtRead = 0;
    {
        JpegDecoder decoder(&stream, true);
        EXPECT_EQ(decoder.errorCode(), JpegError::streamReadFailed);
        EXPECT_EQ(stream.opens, 1);
        EXPECT_EQ(stream.closes, 1);
        EXPECT_EQ(decoder.start(), -1);
        const std::uint8_t* row = nullptr;
        std::int32_t length = 0;
        EXPECT_EQ(decoder.readRow(row, length), -1);
        EXPECT_FALSE(decoder.started());
    }
    EXPECT_EQ(stream.closes, 1);
}

TEST(JpegDecoderLifecycle, ReadFailureInsideTheEntropyDataFailsTheRow) {
    // 64 x 64 pixels of data span more than one 4096-byte fill only with small chunks.
    TestMemoryStream stream(greyImage(256, 256), 64);
    stream.failAtRead = 70;  // the constructor's fill takes 64 reads
    JpegDecoder decoder(&stream, false);
    ASSERT_EQ(decoder.errorCode(), 0);
    ASSERT_EQ(decoder.start(), 0);
    const std::uint8_t* row = nullptr;
    std::int32_t length = 0;
    std::int32_t result = 0;
    int rows = 0;
    while ((result = decoder.readRow(row, length)) == 0) {
        ++rows;
    }
    EXPECT_EQ(result, JpegError::badCoefficientData);
    EXPECT_EQ(decoder.errorCode(), JpegError::streamReadFailed);
    EXPECT_LT(rows, 256);
    EXPECT_EQ(stream.closes, 1);
    EXPECT_EQ(decoder.readRow(row, length), -1);
    EXPECT_EQ(decoder.start(), 0);  // it had completed before the failure
}

TEST(JpegDecoderLifecycle, StartTwiceDecodesNothingTheSecondTime) {
    TestMemoryStream stream(greyImage(8, 16));
    JpegDecoder decoder(&stream, false);
    ASSERT_EQ(decoder.start(), 0);
    const int reads = stream.reads;
    const std::int32_t consumed = decoder.bytesConsumed();
    EXPECT_EQ(decoder.start(), 0);
    EXPECT_EQ(stream.reads, reads);
    EXPECT_EQ(decoder.bytesConsumed(), consumed);
    const std::uint8_t* row = nullptr;
    std::int32_t length = 0;
    int rows = 0;
    while (decoder.readRow(row, length) == 0) {
        ++rows;
    }
    EXPECT_EQ(rows, 16);
}

TEST(JpegDecoderLifecycle, ReadRowHeightPlusOneTimesEndsWithOne) {
    TestMemoryStream stream(greyImage(8, 16));
    JpegDecoder decoder(&stream, true);
    const std::uint8_t* row = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(decoder.readRow(row, length), -1);  // not started
    ASSERT_EQ(decoder.start(), 0);
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(decoder.readRow(row, length), 0) << "row " << i;
        EXPECT_EQ(length, 8);
    }
    row = nullptr;
    EXPECT_EQ(decoder.readRow(row, length), 1);
    EXPECT_EQ(row, nullptr);
    EXPECT_EQ(decoder.readRow(row, length), 1);
    EXPECT_EQ(decoder.errorCode(), 0);
}

TEST(JpegDecoderLifecycle, StreamIsOpenedOnceAndClosedByTheDestructor) {
    TestMemoryStream stream(greyImage(16, 16));
    {
        JpegDecoder decoder(&stream, true);
        EXPECT_EQ(stream.opens, 1);
        EXPECT_EQ(stream.closes, 0);
        EXPECT_EQ(decoder.start(), 0);
    }
    EXPECT_EQ(stream.closes, 1);
}

TEST(JpegDecoderLifecycle, FailureDuringStartLeavesTheDecoderDead) {
    // A frame of two components is refused by start.
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).frame(0xC0, 8, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}}).eoi();
    TestMemoryStream stream(b.bytes);
    JpegDecoder decoder(&stream, true);
    ASSERT_EQ(decoder.errorCode(), 0);
    EXPECT_EQ(decoder.componentCount(), 2);
    EXPECT_EQ(decoder.start(), -1);
    EXPECT_EQ(decoder.errorCode(), JpegError::badComponentCount);
    EXPECT_EQ(stream.closes, 1);
    EXPECT_EQ(decoder.start(), -1);
    const std::uint8_t* row = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(decoder.readRow(row, length), -1);
    EXPECT_EQ(decoder.width(), 8);  // header fields survive
}

std::vector<std::uint8_t> withGarbage(int count, const std::vector<std::uint8_t>& image) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(0x20 + i % 0x60));
    }
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

TEST(JpegDecoderLifecycle, StartOfImageSearchAccepts511BytesOfGarbageButNot512) {
    const DecodeOutcome accepted = decodeWhole(withGarbage(511, greyImage(8, 8)), true);
    EXPECT_EQ(accepted.errorCode, 0);
    EXPECT_EQ(accepted.rowsDelivered, 8);
    const DecodeOutcome refused = decodeWhole(withGarbage(512, greyImage(8, 8)), true);
    EXPECT_EQ(refused.constructionError, JpegError::noStartOfImage);
    EXPECT_EQ(decodeWhole({}, true).constructionError, JpegError::noStartOfImage);
    // A start marker inside the data must be followed by another marker.
    EXPECT_EQ(decodeWhole({0x00, 0xFF, 0xD8, 0x00, 0xFF, 0xD9}, true).constructionError, JpegError::noStartOfImage);
}

struct GeometryCase {
    const char* name;
    int width;
    int height;
    int components;  // 1 grey, else luma h x v below
    int h;
    int v;
    int pixelStride;
    int rowBytes;
};

class JpegDecoderGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(JpegDecoderGeometry, DeliversEveryRowOfTheImageAtItsLength) {
    const GeometryCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = c.components == 1 ? greyImage(c.width, c.height) : colourImage(c.width, c.height, c.h, c.v);
    for (bool fast : {false, true}) {
        TestMemoryStream stream(bytes);
        JpegDecoder decoder(&stream, fast);
        ASSERT_EQ(decoder.start(), 0) << jpegErrorMeaning(decoder.errorCode());
        EXPECT_EQ(decoder.pixelStride(), c.pixelStride);
        EXPECT_EQ(decoder.rowBytes(), c.rowBytes);
        const std::uint8_t* row = nullptr;
        std::int32_t length = 0;
        int rows = 0;
        while (decoder.readRow(row, length) == 0) {
            EXPECT_EQ(length, c.rowBytes);
            if (c.pixelStride == 4) {
                for (int x = 0; x < c.width; ++x) {
                    EXPECT_EQ(row[x * 4 + 3], 0) << "fourth byte of pixel " << x;
                }
            }
            ++rows;
        }
        EXPECT_EQ(rows, c.height);
        EXPECT_EQ(decoder.errorCode(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, JpegDecoderGeometry,
                         ::testing::Values(GeometryCase{"grey_1_wide", 1, 9, 1, 1, 1, 1, 1},
                                           GeometryCase{"colour_17_wide_2x2", 17, 17, 3, 2, 2, 4, 68},
                                           GeometryCase{"colour_20_high_2x2", 24, 20, 3, 2, 2, 4, 96},
                                           GeometryCase{"colour_1x1", 9, 9, 3, 1, 1, 4, 36},
                                           GeometryCase{"colour_2x1", 33, 7, 3, 2, 1, 4, 132},
                                           GeometryCase{"colour_1x2", 5, 33, 3, 1, 2, 4, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecoderInput, ChunkSizeOfTheStreamDoesNotChangeThePixels) {
    const std::vector<std::uint8_t> bytes = colourImage(400, 240, 2, 2);
    ASSERT_GT(bytes.size(), 4096u);
    for (bool fast : {false, true}) {
        std::vector<std::uint8_t> reference;
        for (std::int32_t chunk : {1 << 20, 1, 7, 4095}) {
            TestMemoryStream stream(bytes, chunk);
            JpegDecoder decoder(&stream, fast);
            ASSERT_EQ(decoder.start(), 0);
            std::vector<std::uint8_t> pixels;
            const std::uint8_t* row = nullptr;
            std::int32_t length = 0;
            while (decoder.readRow(row, length) == 0) {
                pixels.insert(pixels.end(), row, row + length);
            }
            EXPECT_EQ(decoder.errorCode(), 0);
            EXPECT_EQ(decoder.bytesConsumed(), static_cast<std::int32_t>(bytes.size()));
            if (reference.empty()) {
                reference = pixels;
            } else {
                EXPECT_EQ(pixels, reference) << "chunk " << chunk;
            }
        }
    }
}

}  // namespace

namespace {

TEST(JpegDecoderMends, NoStreamReadsAsAnEmptyOne) {
    JpegDecoder decoder(nullptr, true);
    EXPECT_EQ(decoder.errorCode(), JpegError::noStartOfImage);
    EXPECT_EQ(decoder.start(), -1);
}

TEST(JpegDecoderMends, ComponentsLeftOutOfTheFirstScanNeedTheirTablesWhereTheyAreUsed) {
    // Cr names quantisation table 2, which is never defined; the only scan holds luma.
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).quantTable(1, 1).frame(0xC0, 8, 8, {{1, 1, 1, 0}, {2, 1, 1, 1}, {3, 1, 1, 2}});
    b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0).scan({{1, 0, 0}});
    b.dcValue(40).endOfBlock().flush().eoi();
    // The fast path reconstructs every component with its own table; the accurate path makes
    // the same demand, so that both accept the same pictures.
    for (bool fast : {true, false}) {
        const DecodeOutcome outcome = decodeWhole(b.bytes, fast);
        EXPECT_EQ(outcome.startResult, -1);
        EXPECT_EQ(outcome.errorCode, JpegError::quantTableMissing);
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

// The process's address space now, in bytes.
std::size_t addressSpaceInUse() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%lu", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    return static_cast<std::size_t>(pages) * 4096;
}

// In a child process: starts a decoder with `spare` bytes of address space above what is in use,
// reports the outcome on standard error and exits 0 when start succeeded.
void startWithSpareAddressSpace(const std::vector<std::uint8_t>& bytes, rlim_t spare) {
    const rlim_t limit = addressSpaceInUse() + spare;
    const rlimit space{limit, limit};
    setrlimit(RLIMIT_AS, &space);
    TestMemoryStream stream(bytes);
    JpegDecoder decoder(&stream, true);
    const std::int32_t started = decoder.start();
    std::fprintf(stderr, "start %d, error %d\n", static_cast<int>(started), static_cast<int>(decoder.errorCode()));
    std::exit(started == 0 ? 0 : 1);
}

TEST(JpegDecoderMends, GreyPlanesAreSizedByThePictureNotItsSamplingFactors) {
    if (addressSanitizer) {
        GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
    }
    // A grey progressive 8192 x 8192 picture whose one component says 4 x 4: its scans cover
    // 1024 x 1024 blocks (about 130 MB of planes); sized by the factors the planes would take
    // 16 times that. Started in a child process with 1 GB of address space to spare.
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).frame(0xC2, 8192, 8192, {{1, 4, 4, 0}}).identityHuffmanTable(0, 0);
    b.scan({{1, 0, 0}}, 0, 0, 0, 0).dcValue(40).flush().eoi();
    EXPECT_EXIT(startWithSpareAddressSpace(b.bytes, rlim_t{1} << 30), ::testing::ExitedWithCode(0), "start 0, error 0");
}

TEST(JpegDecoderMends, DcPredictorWrapsInsteadOfOverflowing) {
    // 33124 blocks, each adding the largest DC difference: the sum passes 2^31.
    JpegStreamBuilder b;
    b.greyBaselineHeader(1456, 1456);
    for (int i = 0; i < 182 * 182; ++i) {
        b.symbol(16).bits(0xFFFF, 16).endOfBlock();
    }
    b.flush().eoi();
    for (bool fast : {false, true}) {
        const DecodeOutcome outcome = decodeWhole(b.bytes, fast);
        EXPECT_EQ(outcome.errorCode, 0);
        EXPECT_EQ(outcome.rowsDelivered, 1456);
    }
}

}  // namespace
