// Entropy decoding on hand-built streams: sequential blocks and their clearing, run limits,
// restart intervals, truncated data, and progressive scans (EOB runs, successive approximation)
// against the same coefficients sent sequentially.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "tests/jpeg/memory_stream.h"
#include "tests/jpeg/stream_builder.h"

namespace {

std::vector<std::uint8_t> pixelsOf(const std::vector<std::uint8_t>& bytes, bool fast) {
    const DecodeOutcome outcome = decodeWhole(bytes, fast);
    EXPECT_EQ(outcome.errorCode, 0) << jpegErrorMeaning(outcome.errorCode);
    EXPECT_EQ(outcome.rowsDelivered, outcome.height);
    return outcome.pixels;
}

bool rowsFlat(const std::vector<std::uint8_t>& pixels, int width, int fromRow, int toRow, int fromX, int toX, std::uint8_t value) {
    for (int y = fromRow; y < toRow; ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (pixels[static_cast<std::size_t>(y * width + x)] != value) {
                return false;
            }
        }
    }
    return true;
}

TEST(JpegSequential, DcOnlyBlockGivesItsLevelOnBothPaths) {
    // DC 80 with a quantiser of 1: ((80 x 4 + 16) >> 5) + 128 = 138.
    JpegStreamBuilder b;
    b.greyBaselineHeader(8, 8).dcValue(80).endOfBlock().flush().eoi();
    for (bool fast : {false, true}) {
        const std::vector<std::uint8_t> pixels = pixelsOf(b.bytes, fast);
        EXPECT_TRUE(rowsFlat(pixels, 8, 0, 8, 0, 8, 138)) << "fast " << fast;
    }
}

TEST(JpegSequential, BareEndOfBlockClearsWhatThePreviousRowLeftInTheBlock) {
    // Two MCU rows of one block: the first with AC values, the second a bare EOB (same DC).
    JpegStreamBuilder b;
    b.greyBaselineHeader(8, 16).dcValue(80).acValue(0, 50).acValue(3, -40).acValue(20 - 16, 30).endOfBlock();
    b.dcValue(0).endOfBlock().flush().eoi();
    for (bool fast : {false, true}) {
        const std::vector<std::uint8_t> pixels = pixelsOf(b.bytes, fast);
        EXPECT_FALSE(rowsFlat(pixels, 8, 0, 8, 0, 8, pixels[0]));
        EXPECT_TRUE(rowsFlat(pixels, 8, 8, 16, 0, 8, 138)) << "fast " << fast;
    }
}

TEST(JpegSequential, ZeroRunAt48EndsTheBlockAt64) {
    JpegStreamBuilder b;
    b.greyBaselineHeader(16, 8).dcValue(10).acValue(15, 1).acValue(15, 1).acValue(14, 1).symbol(0xF0);
    b.dcValue(0).endOfBlock().flush().eoi();
    for (bool fast : {false, true}) {
        const DecodeOutcome outcome = decodeWhole(b.bytes, fast);
        EXPECT_EQ(outcome.errorCode, 0) << "fast " << fast;
        // The second block follows the ZRL directly, without an EOB in between: its DC is the same.
        const std::uint8_t dcLevel = static_cast<std::uint8_t>(((10 * 4 + 16) >> 5) + 128);
        EXPECT_TRUE(rowsFlat(outcome.pixels, 16, 0, 8, 8, 16, dcLevel)) << "fast " << fast;
    }
}

TEST(JpegSequential, ZerosRunningPastTheBlockFailTheRow) {
    // Three values of run 15 reach position 49; 15 more zeros would end past position 63. The
    // endings cover a value short enough for the one-step table and one that is decoded in steps.
    struct Ending {
        const char* name;
        int run;
        int value;  // 0: the ZRL symbol
    };
    const Ending endings[] = {{"sixteen zeros", 15, 0}, {"short value after 15 zeros", 15, 1},
                              {"long value after 15 zeros", 15, -300}, {"value after 15 zeros at 50", 14, 2}};
    for (const Ending& e : endings) {
        JpegStreamBuilder b;
        b.greyBaselineHeader(16, 8).dcValue(10).acValue(15, 1).acValue(15, 1).acValue(15, 1);
        if (e.run == 14) {
            b.acValue(0, 1);  // k = 50, so that a run of 14 leaves the block too
        }
        if (e.value == 0) {
            b.symbol(0xF0);
        } else {
            b.acValue(e.run, e.value);
        }
        b.endOfBlock().dcValue(0).endOfBlock().flush().eoi();
        for (bool fast : {false, true}) {
            const DecodeOutcome outcome = decodeWhole(b.bytes, fast);
            EXPECT_EQ(outcome.startResult, 0) << e.name << ", fast " << fast;
            EXPECT_EQ(outcome.lastRowResult, -227) << e.name << ", fast " << fast;
            EXPECT_EQ(outcome.rowsDelivered, 0) << e.name << ", fast " << fast;
            EXPECT_EQ(outcome.errorCode, JpegError::badCoefficientData) << e.name << ", fast " << fast;
        }
    }
}

std::vector<std::uint8_t> restartImage(int blocks, const std::vector<int>& markers, int fillBytes = 0) {
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).restartInterval(1).frame(0xC0, 8 * blocks, 8, {{1, 1, 1, 0}});
    b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0).scan({{1, 0, 0}});
    for (int i = 0; i < blocks; ++i) {
        if (i > 0) {
            b.flush();
            for (int f = 0; f < fillBytes; ++f) {
                b.raw({0xFF});
            }
            b.restartMarker(markers[static_cast<std::size_t>(i - 1)]);
        }
        b.dcValue(8 * (i + 1)).endOfBlock();  // the predictor restarts at 0 after each marker
    }
    return b.flush().eoi().bytes;
}

TEST(JpegSequential, RestartMarkersRunD0ToD7AndResetThePredictor) {
    const std::vector<int> inOrder = {0, 1, 2, 3, 4, 5, 6, 7, 0};
    for (bool fast : {false, true}) {
        const DecodeOutcome outcome = decodeWhole(restartImage(10, inOrder), fast);
        EXPECT_EQ(outcome.errorCode, 0);
        EXPECT_EQ(outcome.damage.intervalsFilled, 0);
        for (int i = 0; i < 10; ++i) {
            const std::uint8_t level = static_cast<std::uint8_t>(((8 * (i + 1) * 4 + 16) >> 5) + 128);
            EXPECT_TRUE(rowsFlat(outcome.pixels, 80, 0, 8, i * 8, i * 8 + 8, level)) << "block " << i;
        }
        EXPECT_EQ(pixelsOf(restartImage(10, inOrder, 3), fast), outcome.pixels) << "fill bytes before the marker";
    }
}

// How one interval (one block) of the ten-block restart picture is sent.
enum class Sent {
    intact,
    lost,             // its data and the marker before it are missing
    markerLost,       // the marker before it is missing, its data is there
    corrupt,          // its zeros run past the end of the block
    junkBehind,       // bytes that are no data (stuffed FF 00, fill FF) follow its data
    strayBefore,      // an old restart marker comes before its own
};

struct ResyncCase {
    const char* name;
    std::vector<std::pair<int, Sent>> changes;  // interval, how it is sent; the others intact
    std::vector<int> filled;                    // blocks that come out mid-grey
};

// Block i carries the DC 8 x (i + 1); each interval restarts the predictor.
std::vector<std::uint8_t> resyncPicture(const ResyncCase& c) {
    std::vector<Sent> sent(10, Sent::intact);
    for (const auto& [interval, how] : c.changes) {
        sent[static_cast<std::size_t>(interval)] = how;
    }
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).restartInterval(1).frame(0xC0, 80, 8, {{1, 1, 1, 0}});
    b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0).scan({{1, 0, 0}});
    for (int i = 0; i < 10; ++i) {
        const Sent how = sent[static_cast<std::size_t>(i)];
        if (how == Sent::lost) {
            continue;
        }
        if (i > 0) {
            if (how == Sent::strayBefore) {
                b.restartMarker((i + 5) & 7);
            }
            if (how != Sent::markerLost) {
                b.restartMarker((i - 1) & 7);
            }
        }
        b.dcValue(8 * (i + 1));
        if (how == Sent::corrupt) {
            b.acValue(15, 1).acValue(15, 1).acValue(15, 1).symbol(0xF0);
        }
        b.endOfBlock().flush();
        if (how == Sent::junkBehind) {
            b.raw({0x12, 0xFF, 0x00, 0x34, 0xFF, 0xFF});
        }
    }
    return b.eoi().bytes;
}

class JpegRestartResync : public ::testing::TestWithParam<ResyncCase> {};

TEST_P(JpegRestartResync, DamageCostsOnlyTheIntervalsItTouches) {
    const ResyncCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = resyncPicture(c);
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast path" : "accurate path");
        const DecodeOutcome outcome = decodeWhole(bytes, fast);
        ASSERT_EQ(outcome.errorCode, 0) << jpegErrorMeaning(outcome.errorCode);
        ASSERT_EQ(outcome.rowsDelivered, 8);
        for (int i = 0; i < 10; ++i) {
            const bool filled = std::count(c.filled.begin(), c.filled.end(), i) > 0;
            const std::uint8_t level = filled ? 128 : static_cast<std::uint8_t>(((8 * (i + 1) * 4 + 16) >> 5) + 128);
            EXPECT_TRUE(rowsFlat(outcome.pixels, 80, 0, 8, i * 8, i * 8 + 8, level)) << "block " << i;
        }
        EXPECT_EQ(outcome.damage.intervalsFilled, static_cast<std::int32_t>(c.filled.size()));
        EXPECT_FALSE(outcome.damage.dataEndedEarly);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegRestartResync,
    ::testing::Values(ResyncCase{"lost_interval", {{4, Sent::lost}}, {4}},
                      ResyncCase{"two_lost_intervals", {{4, Sent::lost}, {5, Sent::lost}}, {4, 5}},
                      ResyncCase{"lost_marker", {{4, Sent::markerLost}}, {4}},
                      ResyncCase{"corrupt_interval", {{4, Sent::corrupt}}, {4}},
                      ResyncCase{"corrupt_first_and_last", {{0, Sent::corrupt}, {9, Sent::corrupt}}, {0, 9}},
                      ResyncCase{"junk_before_a_marker", {{4, Sent::junkBehind}, {9, Sent::junkBehind}}, {}},
                      ResyncCase{"stray_old_marker", {{5, Sent::strayBefore}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegSequential, RestartPictureCutShortKeepsItsRowsAndFillsAsOneWithoutRestarts) {
    // Six of ten blocks, then the input ends: no marker, no end of image. The picture without
    // restarts whose data ends after the same block is filled from the end of its data; the
    // restart picture must give the same pixels.
    JpegStreamBuilder restarts;
    restarts.soi().quantTable(0, 1).restartInterval(1).frame(0xC0, 80, 8, {{1, 1, 1, 0}});
    restarts.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0).scan({{1, 0, 0}});
    JpegStreamBuilder plain;
    plain.greyBaselineHeader(80, 8);
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            restarts.restartMarker(i - 1);
        }
        restarts.dcValue(8 * (i + 1)).endOfBlock();
        plain.dcValue(8).endOfBlock();
    }
    restarts.flush();
    plain.flush();
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast path" : "accurate path");
        const DecodeOutcome cut = decodeWhole(restarts.bytes, fast);
        ASSERT_EQ(cut.errorCode, 0) << jpegErrorMeaning(cut.errorCode);
        EXPECT_EQ(cut.rowsDelivered, 8);
        EXPECT_EQ(cut.pixels, pixelsOf(plain.bytes, fast));
        const std::uint8_t sixth = static_cast<std::uint8_t>(((48 * 4 + 16) >> 5) + 128);
        EXPECT_TRUE(rowsFlat(cut.pixels, 80, 0, 8, 40, 80, sixth)) << "the rest repeats the last block";
        EXPECT_TRUE(cut.damage.dataEndedEarly);
        EXPECT_TRUE(cut.damage.endMarkerMissing);
    }
}

TEST(JpegMarkers, RestartMarkerAfterTheLastMcuIsPassedOver) {
    // Some writers end every interval with a marker, the last one too.
    struct Case {
        const char* name;
        std::function<void(JpegStreamBuilder&)> write;
    };
    const Case cases[] = {
        {"sequential with restarts",
         [](JpegStreamBuilder& b) {
             b.soi().quantTable(0, 1).restartInterval(1).frame(0xC0, 16, 8, {{1, 1, 1, 0}});
             b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0).scan({{1, 0, 0}});
             b.dcValue(40).endOfBlock().restartMarker(0).dcValue(40).endOfBlock().restartMarker(1);
         }},
        {"sequential without restarts",
         [](JpegStreamBuilder& b) { b.greyBaselineHeader(16, 8).dcValue(40).endOfBlock().dcValue(0).endOfBlock().restartMarker(0); }},
        {"between progressive scans",
         [](JpegStreamBuilder& b) {
             b.soi().quantTable(0, 1).restartInterval(1).frame(0xC2, 16, 8, {{1, 1, 1, 0}});
             b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0);
             b.scan({{1, 0, 0}}, 0, 0, 0, 0).dcValue(40).restartMarker(0).dcValue(40).restartMarker(1);
             b.scan({{1, 0, 0}}, 1, 63, 0, 0).endOfBlock().restartMarker(0).endOfBlock().restartMarker(1);
         }},
    };
    const std::uint8_t level = static_cast<std::uint8_t>(((40 * 4 + 16) >> 5) + 128);
    for (const Case& c : cases) {
        JpegStreamBuilder b;
        c.write(b);
        b.flush().eoi();
        for (bool fast : {false, true}) {
            const DecodeOutcome outcome = decodeWhole(b.bytes, fast);
            EXPECT_EQ(outcome.errorCode, 0) << c.name << ", fast " << fast << ": " << jpegErrorMeaning(outcome.errorCode);
            EXPECT_TRUE(rowsFlat(outcome.pixels, 16, 0, 8, 0, 16, level)) << c.name << ", fast " << fast;
            EXPECT_FALSE(outcome.damage.endMarkerMissing) << c.name;
        }
    }
}

TEST(JpegSequential, FastRestartSearchStartsAfterTheReadAheadOfAnInterval) {
    // An interval whose 56 bits of data (DC, four values, EOB) are followed by two bytes that
    // are not data and a stuffed FF 00 before RST0. Keeping 32 bits in hand before every
    // symbol, the fast reader took bytes up to the marker when it topped up for the fourth
    // value, so the search starts at the marker; a reader that had stopped short of the stuffed
    // byte would meet its FF first and fail.
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).restartInterval(1).frame(0xC0, 16, 8, {{1, 1, 1, 0}});
    b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0).scan({{1, 0, 0}});
    b.dcValue(8).acValue(0, 1).acValue(0, 1).acValue(0, 1).acValue(0, 1).endOfBlock().flush();
    b.raw({0x55, 0x12, 0xFF, 0x00}).restartMarker(0);
    b.dcValue(8).endOfBlock().flush().eoi();
    const DecodeOutcome outcome = decodeWhole(b.bytes, true);
    EXPECT_EQ(outcome.errorCode, 0) << jpegErrorMeaning(outcome.errorCode);
    EXPECT_EQ(outcome.rowsDelivered, 8);
    const std::uint8_t level = static_cast<std::uint8_t>(((8 * 4 + 16) >> 5) + 128);
    EXPECT_TRUE(rowsFlat(outcome.pixels, 16, 0, 8, 8, 16, level));
}

TEST(JpegSequential, RestartMarkerIsFoundBehindAnyAmountOfData) {
    // 2000 bytes that are no data between an interval's end and its marker.
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).restartInterval(1).frame(0xC0, 16, 8, {{1, 1, 1, 0}});
    b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0).scan({{1, 0, 0}});
    b.dcValue(8).endOfBlock().flush();
    for (int i = 0; i < 2000; ++i) {
        b.raw({0x12});
    }
    b.restartMarker(0).dcValue(80).endOfBlock().flush().eoi();
    for (bool fast : {false, true}) {
        const DecodeOutcome outcome = decodeWhole(b.bytes, fast);
        EXPECT_EQ(outcome.errorCode, 0) << jpegErrorMeaning(outcome.errorCode);
        EXPECT_TRUE(rowsFlat(outcome.pixels, 16, 0, 8, 8, 16, 138)) << "fast " << fast;
    }
}

// A three-component picture of w x h pixels with luma sampled h x v; every block has its own DC
// and one AC value. Sent in one interleaved scan, or in one scan per component.
std::vector<std::uint8_t> colourPicture(int width, int height, int hY, int vY, bool separateScans) {
    auto dcOf = [](int c, int x, int y) { return 10 * c - 20 + 7 * x - 5 * y; };
    auto acOf = [](int c, int x, int y) { return 15 - 4 * x + 3 * y + c; };
    JpegStreamBuilder b;
    b.soi().quantTable(0, 2).quantTable(1, 3).frame(0xC0, width, height, {{1, hY, vY, 0}, {2, 1, 1, 1}, {3, 1, 1, 1}});
    b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0);
    int predictor[3] = {0, 0, 0};
    auto block = [&](int c, int x, int y) {
        b.dcValue(dcOf(c, x, y) - predictor[c]).acValue(0, acOf(c, x, y)).endOfBlock();
        predictor[c] = dcOf(c, x, y);
    };
    const int mcusX = (width + 8 * hY - 1) / (8 * hY);
    const int mcusY = (height + 8 * vY - 1) / (8 * vY);
    if (!separateScans) {
        b.scan({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        for (int my = 0; my < mcusY; ++my) {
            for (int mx = 0; mx < mcusX; ++mx) {
                for (int dy = 0; dy < vY; ++dy) {
                    for (int dx = 0; dx < hY; ++dx) {
                        block(0, mx * hY + dx, my * vY + dy);
                    }
                }
                block(1, mx, my);
                block(2, mx, my);
            }
        }
        return b.flush().eoi().bytes;
    }
    // A scan of one component covers the blocks its own size needs, no MCU padding.
    for (int c = 0; c < 3; ++c) {
        const int h = c == 0 ? hY : 1;
        const int v = c == 0 ? vY : 1;
        const int columns = ((width * h + hY - 1) / hY + 7) / 8;
        const int rows = ((height * v + vY - 1) / vY + 7) / 8;
        b.scan({{c + 1, 0, 0}});
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                block(c, x, y);
            }
        }
        b.flush();
    }
    return b.eoi().bytes;
}

TEST(JpegSequential, ComponentsInSeparateScansGiveTheInterleavedPicture) {
    struct Case {
        int width, height, h, v;
    };
    for (const Case& c : {Case{24, 24, 1, 1}, Case{24, 24, 2, 2}, Case{40, 17, 2, 1}, Case{17, 40, 1, 2}}) {
        for (bool fast : {false, true}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " luma " + std::to_string(c.h) + "x" +
                         std::to_string(c.v) + (fast ? ", fast" : ", accurate"));
            const DecodeOutcome separate = decodeWhole(colourPicture(c.width, c.height, c.h, c.v, true), fast);
            ASSERT_EQ(separate.errorCode, 0) << jpegErrorMeaning(separate.errorCode);
            ASSERT_EQ(separate.rowsDelivered, c.height);
            EXPECT_EQ(separate.pixels, pixelsOf(colourPicture(c.width, c.height, c.h, c.v, false), fast));
            EXPECT_FALSE(separate.damage.dataEndedEarly);
            EXPECT_FALSE(separate.damage.endMarkerMissing);
        }
    }
}

TEST(JpegSequential, TruncatedDataStillDeliversEveryRow) {
    // Data for the first block of 16 only, and no end marker: the rest reads as 1-bits.
    JpegStreamBuilder b;
    b.greyBaselineHeader(32, 32).dcValue(40).acValue(0, 20).acValue(1, -7);
    for (bool fast : {false, true}) {
        const DecodeOutcome outcome = decodeWhole(b.bytes, fast);
        EXPECT_EQ(outcome.errorCode, 0);
        EXPECT_EQ(outcome.rowsDelivered, 32);
    }
}

// A 32 x 8 grey image of four blocks, coefficients in zig-zag order, sent sequentially.
using Blocks = std::vector<std::vector<std::pair<int, int>>>;  // per block: (zig-zag position, value)

std::vector<std::uint8_t> sequentialOf(const std::vector<int>& dc, const Blocks& ac) {
    JpegStreamBuilder b;
    b.greyBaselineHeader(8 * static_cast<int>(dc.size()), 8);
    int predictor = 0;
    for (std::size_t i = 0; i < dc.size(); ++i) {
        b.dcValue(dc[i] - predictor);
        predictor = dc[i];
        int k = 1;
        for (const auto& [position, value] : ac[i]) {
            int run = position - k;
            while (run > 15) {
                b.symbol(0xF0);
                run -= 16;
            }
            b.acValue(run, value);
            k = position + 1;
        }
        if (k < 64) {
            b.endOfBlock();
        }
    }
    return b.flush().eoi().bytes;
}

JpegStreamBuilder progressiveHeader(int blocks) {
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).frame(0xC2, 8 * blocks, 8, {{1, 1, 1, 0}});
    b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0);
    return b;
}

// Both decoder paths show the progressive stream as the sequential picture of the same final
// coefficients.
void expectSameAsSequential(const std::vector<std::uint8_t>& progressive, const std::vector<int>& dc,
                            const Blocks& ac) {
    const std::vector<std::uint8_t> sequential = sequentialOf(dc, ac);
    for (bool fast : {false, true}) {
        EXPECT_EQ(pixelsOf(progressive, fast), pixelsOf(sequential, fast)) << "fast " << fast;
    }
}

// The two-block picture of the successive-approximation cases up to its AC refinement scan; its
// final coefficients are DC 13 and -6, block 0 with 5 at position 1 and -1 at position 3, block 1
// with 3 at position 2.
JpegStreamBuilder approximationScansBeforeAcRefinement() {
    JpegStreamBuilder b = progressiveHeader(2);
    // DC first with Al = 1: 13 >> 1 = 6, -6 >> 1 = -3; refinement sends the low bits 1 and 0.
    b.scan({{1, 0, 0}}, 0, 0, 0, 1).dcValue(6).dcValue(-9).flush();
    b.scan({{1, 0, 0}}, 0, 0, 1, 0).bits(1, 1).bits(0, 1).flush();
    // AC first with Al = 1: 5 -> 2 at position 1; 3 -> 1 at position 2 of block 1.
    b.scan({{1, 0, 0}}, 1, 63, 0, 1).acValue(0, 2).endOfBlock().acValue(1, 1).endOfBlock().flush();
    return b;
}

const std::vector<int> approximationDc = {13, -6};
const Blocks approximationAc = {{{1, 5}, {3, -1}}, {{2, 3}}};

TEST(JpegProgressive, EndOfBandRunSpansTheFollowingBlocks) {
    const std::vector<int> dc = {16, -8, 24, 0};
    const Blocks ac = {{{1, 20}}, {}, {}, {{2, -20}, {5, 9}}};
    JpegStreamBuilder b = progressiveHeader(4);
    b.scan({{1, 0, 0}}, 0, 0, 0, 0);
    int predictor = 0;
    for (int value : dc) {
        b.dcValue(value - predictor);
        predictor = value;
    }
    b.flush();
    b.scan({{1, 0, 0}}, 1, 63, 0, 0);
    // Block 0: one value, then an EOB run of 2^1 + 1 = 3 that also covers blocks 1 and 2.
    b.acValue(0, 20).symbol(0x10).bits(1, 1);
    b.acValue(1, -20).acValue(2, 9).endOfBlock().flush().eoi();
    expectSameAsSequential(b.bytes, dc, ac);
}

TEST(JpegProgressive, SuccessiveApproximationRefinesDcAndAcBits) {
    JpegStreamBuilder b = approximationScansBeforeAcRefinement();
    // AC refinement: block 0 gets a new -1 at position 3 (one zero skipped, sign bit 0) with the
    // correction bit 1 for position 1 read on the way; block 1's coefficient at 2 takes bit 1.
    b.scan({{1, 0, 0}}, 1, 63, 1, 0).symbol(0x11).bits(0, 1).bits(1, 1).endOfBlock();
    b.endOfBlock().bits(1, 1).flush().eoi();
    expectSameAsSequential(b.bytes, approximationDc, approximationAc);
}

TEST(JpegProgressive, RefinementEndOfBandRunOnlyRefinesTheBlocksItCovers) {
    // As above, but block 0 ends with an EOB run of 2^1 + 0 = 2 that also covers block 1, whose
    // coefficient at 2 then takes its correction bit without a symbol of its own.
    JpegStreamBuilder b = approximationScansBeforeAcRefinement();
    b.scan({{1, 0, 0}}, 1, 63, 1, 0).symbol(0x11).bits(0, 1).bits(1, 1).symbol(0x10).bits(0, 1);
    b.bits(1, 1).flush().eoi();
    expectSameAsSequential(b.bytes, approximationDc, approximationAc);
}

TEST(JpegProgressive, AFirstAcScanWhoseZerosRunPastTheBlockFails) {
    // Three values of run 15 reach position 48; the next run of 15 zeros, with a value or as
    // the sixteen zeros of ZRL, would end past position 63.
    struct Ending {
        const char* name;
        std::uint8_t symbol;
        int valueBits;
    };
    const Ending endings[] = {{"value after 15 zeros", 0xF1, 1}, {"sixteen zeros", 0xF0, 0}};
    for (const Ending& e : endings) {
        JpegStreamBuilder b = progressiveHeader(1);
        b.scan({{1, 0, 0}}, 0, 0, 0, 0).dcValue(4).flush();
        b.scan({{1, 0, 0}}, 1, 63, 0, 0).acValue(15, 1).acValue(15, 1).acValue(15, 1).symbol(e.symbol);
        if (e.valueBits > 0) {
            b.bits(1, e.valueBits);
        }
        b.flush().eoi();
        for (bool fast : {false, true}) {
            const DecodeOutcome outcome = decodeWhole(b.bytes, fast);
            EXPECT_EQ(outcome.startResult, -1) << e.name << ", fast " << fast;
            EXPECT_EQ(outcome.errorCode, JpegError::badCoefficientData) << e.name << ", fast " << fast;
        }
    }
}

TEST(JpegProgressive, RefinementSymbolOfSize2Fails) {
    JpegStreamBuilder b = progressiveHeader(1);
    b.scan({{1, 0, 0}}, 0, 0, 0, 0).dcValue(4).flush();
    b.scan({{1, 0, 0}}, 1, 63, 0, 1).acValue(0, 2).endOfBlock().flush();
    b.scan({{1, 0, 0}}, 1, 63, 1, 0).symbol(0x02).bits(0, 2).flush().eoi();
    const DecodeOutcome outcome = decodeWhole(b.bytes, true);
    EXPECT_EQ(outcome.startResult, -1);
    EXPECT_EQ(outcome.errorCode, JpegError::badCoefficientData);
}

struct ScanCase {
    const char* name;
    int ss, se, ah, al;
    bool twoComponents;
    std::int32_t code;
};

class JpegProgressiveScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(JpegProgressiveScan, BadScanParametersFailStart) {
    const ScanCase& c = GetParam();
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).frame(0xC2, 8, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
    b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0);
    if (c.twoComponents) {
        b.scan({{1, 0, 0}, {2, 0, 0}}, c.ss, c.se, c.ah, c.al);
    } else {
        b.scan({{1, 0, 0}}, c.ss, c.se, c.ah, c.al);
    }
    b.symbol(0).flush().eoi();
    const DecodeOutcome outcome = decodeWhole(b.bytes, false);
    EXPECT_EQ(outcome.startResult, -1);
    EXPECT_EQ(outcome.errorCode, c.code) << jpegErrorMeaning(outcome.errorCode);
}

INSTANTIATE_TEST_SUITE_P(Parameters, JpegProgressiveScan,
                         ::testing::Values(ScanCase{"start_above_end", 5, 4, 0, 0, false, JpegError::badProgressiveScan},
                                           ScanCase{"end_above_63", 1, 64, 0, 0, false, JpegError::badProgressiveScan},
                                           ScanCase{"dc_scan_with_ac", 0, 5, 0, 0, false, JpegError::badProgressiveScan},
                                           ScanCase{"ac_scan_of_two", 1, 5, 0, 0, true, JpegError::badProgressiveScan},
                                           ScanCase{"refinement_skips_a_bit", 0, 0, 2, 0, false, JpegError::badSuccessiveApproximation}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegProgressive, ScansWithoutDataLeaveThePictureAsItWas) {
    // Empty scans of every kind before the AC refinement: read as data, their fill bits would
    // set the refinement bits of every block.
    JpegStreamBuilder b = approximationScansBeforeAcRefinement();
    b.scan({{1, 0, 0}}, 0, 0, 1, 0);
    b.scan({{1, 0, 0}}, 1, 63, 0, 1);
    b.scan({{1, 0, 0}}, 1, 63, 1, 0);
    b.scan({{1, 0, 0}}, 1, 63, 1, 0).symbol(0x11).bits(0, 1).bits(1, 1).endOfBlock();
    b.endOfBlock().bits(1, 1).flush();
    b.scan({{1, 0, 0}}, 5, 63, 1, 0).eoi();
    expectSameAsSequential(b.bytes, approximationDc, approximationAc);
}

TEST(JpegProgressive, ScanWhoseDataRunsOutLeavesTheRestAsEarlierScansMadeIt) {
    // Sixteen blocks with DC 2 x i (first scan, Al = 1); the refinement scan's data holds the
    // bits of the first eight blocks (1 for block 0 only), then the input ends.
    std::vector<int> dc;
    for (int i = 0; i < 16; ++i) {
        dc.push_back(2 * i + (i == 0 ? 1 : 0));
    }
    JpegStreamBuilder b = progressiveHeader(16);
    b.scan({{1, 0, 0}}, 0, 0, 0, 1);
    for (int i = 0; i < 16; ++i) {
        b.dcValue(i == 0 ? 0 : 1);
    }
    b.flush();
    b.scan({{1, 0, 0}}, 0, 0, 1, 0).bits(1, 1).bits(0, 7);
    const std::vector<std::uint8_t> sequential = sequentialOf(dc, Blocks(16));
    for (bool fast : {false, true}) {
        const DecodeOutcome outcome = decodeWhole(b.bytes, fast);
        ASSERT_EQ(outcome.errorCode, 0);
        EXPECT_EQ(outcome.pixels, pixelsOf(sequential, fast)) << "fast " << fast;
        EXPECT_TRUE(outcome.damage.dataEndedEarly);
        EXPECT_TRUE(outcome.damage.endMarkerMissing);
    }
}

TEST(JpegProgressive, OnlyScansOrTheEndMayFollowAScan) {
    JpegStreamBuilder b = progressiveHeader(1);
    b.scan({{1, 0, 0}}, 0, 0, 0, 0).dcValue(4).flush();
    b.frame(0xC0, 8, 8, {{1, 1, 1, 0}}).eoi();
    EXPECT_EQ(decodeWhole(b.bytes, true).errorCode, JpegError::unexpectedMarker);
}

TEST(JpegProgressive, TablesBetweenScansAreRead) {
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1).frame(0xC2, 8, 8, {{1, 1, 1, 0}}).identityHuffmanTable(0, 0);
    b.scan({{1, 0, 0}}, 0, 0, 0, 0).dcValue(4).flush();
    b.identityHuffmanTable(1, 2).scan({{1, 0, 2}}, 1, 63, 0, 0).acValue(0, 7).endOfBlock().flush().eoi();
    const std::vector<std::uint8_t> pixels = pixelsOf(b.bytes, false);
    EXPECT_EQ(pixels, pixelsOf(sequentialOf({4}, {{{1, 7}}}), false));
}

}  // namespace
