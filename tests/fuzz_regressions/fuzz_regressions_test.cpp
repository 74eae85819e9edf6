// Inputs the JPEG fuzzer found: each goes through the picture store's decoding calls on both
// paths, must leave a sound result (fuzz/picture_decode_checks.h) and must end as listed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/picture_decode_checks.h"
#include "jpeg/jpeg_decoder.h"
#include "pictures/memory_jpeg_stream.h"
#include "pictures/picture_decoding.h"

namespace {

// How one path ends: decoded to width x height (errorCode 0), or failed with errorCode.
struct Outcome {
    std::int32_t errorCode;
    std::int32_t width;
    std::int32_t height;
};

struct Regression {
    const char* file;
    const char* what;
    Outcome fast;
    Outcome accurate;
};

const Regression regressions[] = {
    {"frame_table_missing.jpg",
     "two of three frame components name quantisation table 1, which no DQT defines; the first scan "
     "holds component 1 alone. Reconstruction dequantises every frame component, so both paths refuse "
     "the frame at start (once the accurate path decoded it and the fast path did not)",
     {-222, 0, 0}, {-222, 0, 0}},
    // Damaged sequential data with restart intervals: an interval's entropy data ends early, and
    // a stuffed FF 00 lies between the read-ahead of either path and the next RSTn. Once the
    // fast path alone passed it and the accurate path failed; the marker search now passes
    // stuffed bytes on both.
    {"restart_after_stuffed_byte_70x46.jpg", "restart search passes a stuffed byte",
     {0, 70, 46}, {0, 70, 46}},
    {"restart_after_stuffed_byte_64x48_a.jpg", "restart search passes a stuffed byte",
     {0, 64, 48}, {0, 64, 48}},
    {"restart_after_stuffed_byte_64x48_b.jpg", "restart search passes a stuffed byte",
     {0, 64, 48}, {0, 64, 48}},
};

std::vector<std::uint8_t> readInput(const std::string& name) {
    std::ifstream in(std::string(TAVRELLE_FUZZ_REGRESSIONS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegression : public ::testing::TestWithParam<Regression> {};

TEST_P(FuzzRegression, DecodesThroughTheStoreAsExpectedOnBothPaths) {
    const Regression& r = GetParam();
    const std::vector<std::uint8_t> bytes = readInput(r.file);
    ASSERT_FALSE(bytes.empty()) << r.file;
    const auto size = static_cast<std::int32_t>(bytes.size());
    const HeaderProbe header = probeHeader(bytes.data(), size);

    for (const bool fastPath : {true, false}) {
        SCOPED_TRACE(fastPath ? "fast path" : "accurate path");
        const Outcome& expected = fastPath ? r.fast : r.accurate;

        // The store's own entry: stream and decoder made and destroyed inside.
        DecodedPicture picture(fastPath);
        const bool decoded = decodeJpegMemory(picture, bytes.data(), size);
        EXPECT_EQ(decoded, expected.errorCode == 0) << r.what;
        const char* fault = decodedPictureFault(picture, decoded, header);
        EXPECT_EQ(fault, nullptr) << fault;
        EXPECT_EQ(picture.width, expected.width);
        EXPECT_EQ(picture.height, expected.height);

        // The same rows pulled by decodeRows from a decoder held here, to read its error code.
        MemoryJpegStream stream(bytes.data(), size);
        JpegDecoder decoder(&stream, fastPath);
        DecodedPicture again(fastPath);
        EXPECT_EQ(decodeRows(again, &decoder), expected.errorCode == 0);
        EXPECT_EQ(decoder.errorCode(), expected.errorCode) << r.what;
        EXPECT_EQ(decodeErrorCode(bytes.data(), size, fastPath), expected.errorCode);
    }

    DecodedPicture fast(true), accurate(false);
    const bool fastDecoded = decodeJpegMemory(fast, bytes.data(), size);
    const bool accurateDecoded = decodeJpegMemory(accurate, bytes.data(), size);
    const char* disagreement = pathDisagreement(fast, fastDecoded, accurate, accurateDecoded);
    EXPECT_EQ(disagreement, nullptr) << disagreement;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(regressions),
                         [](const ::testing::TestParamInfo<Regression>& info) {
                             std::string name;
                             for (const char* c = info.param.file; *c != '\0' && *c != '.'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
