// Marker and header handling: each rejection with its error code, found at construction or by
// start, and the segments that are passed over or interpreted as documented.
#include <gtest/gtest.h>

#include <functional>

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "tests/jpeg/memory_stream.h"
#include "tests/jpeg/stream_builder.h"

namespace {

// A grey 8x8 baseline image from its parts, each replaceable by a case.
struct GreyParts {
    // A case that replaces this part also loses the quantisation table. That does no harm where
    // decoding stops before the frame, but a replacement that has to decode must send the table
    // again, as the restart interval test does.
    std::function<void(JpegStreamBuilder&)> beforeFrame = [](JpegStreamBuilder& b) { b.quantTable(0, 1); };
    // The frame's last number is the quantisation destination, so it has to match the table 0 sent
    // by beforeFrame, just as the scan has to match the Huffman tables 0 and 0 sent by tables.
    std::function<void(JpegStreamBuilder&)> frame = [](JpegStreamBuilder& b) { b.frame(0xC0, 8, 8, {{1, 1, 1, 0}}); };
    std::function<void(JpegStreamBuilder&)> tables = [](JpegStreamBuilder& b) {
        b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0);
    };
    std::function<void(JpegStreamBuilder&)> scan = [](JpegStreamBuilder& b) { b.scan({{1, 0, 0}}); };
    // With a quantiser of 1, DC 40 gives a flat block of ((40 x 4 + 16) >> 5) + 128 = 133.
    std::function<void(JpegStreamBuilder&)> data = [](JpegStreamBuilder& b) { b.dcValue(40).endOfBlock().flush(); };
};

// The parts are called in stream order between the start and end markers, which are written here.
// To leave a part out, a case assigns a lambda that writes nothing; an empty std::function would
// throw when called. A part that writes an end marker of its own leaves two in the stream.
std::vector<std::uint8_t> build(const GreyParts& parts) {
    JpegStreamBuilder b;
    b.soi();
    parts.beforeFrame(b);
    parts.frame(b);
    parts.tables(b);
    parts.scan(b);
    parts.data(b);
    b.eoi();
    return b.bytes;
}

// The step that first reports the error. In these cases the constructor finds faults in the
// segments before the frame and in the frame header's own bytes. Whether the frame, tables and
// scan fit together comes out in start, and bad entropy data comes out when rows are read.
enum class Stage { construction, start, rows };

struct RejectionCase {
    const char* name;
    std::int32_t code;
    Stage stage;
    // Edits a fresh GreyParts, so a case states just what differs from the valid default image and
    // no change carries over to another case.
    std::function<void(GreyParts&)> change;
};

// The payload is one class and destination byte, sixteen counts for the code lengths 1 to 16, then
// the symbols. So payload[n] is the number of codes of n bits.
void dhtPayload(JpegStreamBuilder& b, std::vector<std::uint8_t> payload) {
    b.segment(0xC4, payload);
}

// Builds the frame payload byte by byte, so a case can give a precision, size or component count
// that the decoder refuses. Sizes are sent high byte first: 8193 goes out as 0x20, 0x01. The
// components get the identifiers 1 upwards, sampling 1x1 and quantisation table 0. Any extraBytes
// make the segment longer than its component count calls for.
std::vector<std::uint8_t> frameOf(int precision, int height, int width, int count, int extraBytes = 0) {
    std::vector<std::uint8_t> payload = {static_cast<std::uint8_t>(precision), static_cast<std::uint8_t>(height >> 8),
                                         static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
                                         static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(count)};
    for (int c = 0; c < count; ++c) {
        payload.push_back(static_cast<std::uint8_t>(c + 1));
        payload.push_back(0x11);
        payload.push_back(0);
    }
    for (int i = 0; i < extraBytes; ++i) {
        payload.push_back(0);
    }
    return payload;
}

// Each name becomes part of a test name, so it must be unique and made of letters, digits and
// underscores. Cases that need a well-formed segment with one bad property fill in the rest
// correctly, so that the expected code can come from that property alone.
const RejectionCase rejectionCases[] = {
    {"dht_counts_over_255", JpegError::huffmanCountsOver255, Stage::construction,
     [](GreyParts& p) {
         p.beforeFrame = [](JpegStreamBuilder& b) {
             std::vector<std::uint8_t> payload(17, 0);
             // 200 codes of 9 bits and 56 of 10 bits make 256, one more than allowed. All 256
             // symbols follow, so the segment's length is consistent and the count is what fails.
             payload[9] = 200;
             payload[10] = 56;  // 256 codes
             payload.insert(payload.end(), 256, 0);
             dhtPayload(b, payload);
         };
     }},
    {"dht_class_2", JpegError::huffmanBadClassOrSlot, Stage::construction,
     [](GreyParts& p) {
         p.beforeFrame = [](JpegStreamBuilder& b) {
             std::vector<std::uint8_t> payload(17, 0);
             // The high half of this byte is the class, where 0 is DC and 1 is AC; 2 is neither.
             // The one code of one bit and its symbol are well formed.
             payload[0] = 0x20;
             payload[1] = 1;
             payload.push_back(0);
             dhtPayload(b, payload);
         };
     }},
    {"dht_slot_8", JpegError::huffmanBadClassOrSlot, Stage::construction,
     [](GreyParts& p) {
         p.beforeFrame = [](JpegStreamBuilder& b) {
             std::vector<std::uint8_t> payload(17, 0);
             // Class and destination combine to a slot of 4 x class + destination. Class 1 with
             // destination 4 gives 8, one past the last slot, 7.
             payload[0] = 0x14;
             payload[1] = 1;
             payload.push_back(0);
             dhtPayload(b, payload);
         };
     }},
    {"dht_length_below_2", JpegError::huffmanBadLength, Stage::construction,
     [](GreyParts& p) { p.beforeFrame = [](JpegStreamBuilder& b) { b.raw({0xFF, 0xC4, 0x00, 0x01}); }; }},
    {"dht_table_overruns_segment", JpegError::huffmanBadLength, Stage::construction,
     [](GreyParts& p) {
         // The bytes hold two codes of 2 bits and both their symbols, 5 and 6, so the table itself
         // is complete. Its 19 bytes exceed the 20 - 2 = 18 that the length leaves, which makes
         // the length the cause of the rejection.
         p.beforeFrame = [](JpegStreamBuilder& b) {
             // Length says 18 bytes of tables, the table needs 17 + 2.
             b.raw({0xFF, 0xC4, 0x00, 20, 0x00, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6});
         };
     }},
    {"dqt_length_below_2", JpegError::quantBadLength, Stage::construction,
     [](GreyParts& p) { p.beforeFrame = [](JpegStreamBuilder& b) { b.raw({0xFF, 0xDB, 0x00, 0x00}); }; }},
    {"dqt_destination_4", JpegError::quantBadDestination, Stage::construction,
     [](GreyParts& p) { p.beforeFrame = [](JpegStreamBuilder& b) { b.quantTable(4, 1); }; }},
    {"dqt_16_bit_too_short", JpegError::quantTableOverrun, Stage::construction,
     [](GreyParts& p) {
         p.beforeFrame = [](JpegStreamBuilder& b) {
             std::vector<std::uint8_t> payload(129, 1);
             // The high half 1 announces 16-bit entries, so the table takes 1 + 64 x 2 = 129
             // bytes.
             payload[0] = 0x10;
             // The marker and length are written by hand because segment() would write the length
             // that fits the payload. A length of 100 leaves 98 bytes for the table.
             b.raw({0xFF, 0xDB, 0x00, 100});  // shorter than its 129 bytes
             b.bytes.insert(b.bytes.end(), payload.begin(), payload.end());
         };
     }},
    {"precision_12", JpegError::badPrecision, Stage::construction,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.segment(0xC1, frameOf(12, 8, 8, 1)); }; }},
    {"height_0", JpegError::badHeight, Stage::construction,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.segment(0xC0, frameOf(8, 0, 8, 1)); }; }},
    {"height_8193", JpegError::badHeight, Stage::construction,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.segment(0xC0, frameOf(8, 8193, 8, 1)); }; }},
    {"width_8193", JpegError::badWidth, Stage::construction,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.segment(0xC0, frameOf(8, 8, 8193, 1)); }; }},
    {"five_components", JpegError::tooManyComponents, Stage::construction,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.segment(0xC0, frameOf(8, 8, 8, 5)); }; }},
    {"frame_length_mismatch", JpegError::badFrameLength, Stage::construction,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.segment(0xC0, frameOf(8, 8, 8, 1, 1)); }; }},
    {"app_length_1", JpegError::badSegmentLength, Stage::construction,
     [](GreyParts& p) { p.beforeFrame = [](JpegStreamBuilder& b) { b.raw({0xFF, 0xE0, 0x00, 0x01}); }; }},
    {"com_length_0", JpegError::badSegmentLength, Stage::construction,
     [](GreyParts& p) { p.beforeFrame = [](JpegStreamBuilder& b) { b.raw({0xFF, 0xFE, 0x00, 0x00}); }; }},
    {"dri_length_5", JpegError::badRestartLength, Stage::construction,
     [](GreyParts& p) { p.beforeFrame = [](JpegStreamBuilder& b) { b.segment(0xDD, {0, 1, 0}); }; }},
    {"arithmetic_frame", JpegError::arithmeticCoding, Stage::construction,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.segment(0xC9, frameOf(8, 8, 8, 1)); }; }},
    {"dac_marker", JpegError::arithmeticCoding, Stage::construction,
     [](GreyParts& p) { p.beforeFrame = [](JpegStreamBuilder& b) { b.segment(0xCC, {0x00, 0x11}); }; }},
    {"restart_marker_before_frame", JpegError::unexpectedMarker, Stage::construction,
     [](GreyParts& p) { p.beforeFrame = [](JpegStreamBuilder& b) { b.raw({0xFF, 0xD3}); }; }},
    {"tem_marker", JpegError::unexpectedMarker, Stage::construction,
     [](GreyParts& p) { p.beforeFrame = [](JpegStreamBuilder& b) { b.raw({0xFF, 0x01}); }; }},
    {"lossless_frame", JpegError::unsupportedFrame, Stage::construction,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.segment(0xC3, frameOf(8, 8, 8, 1)); }; }},
    {"end_before_frame", JpegError::unsupportedFrame, Stage::construction,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.eoi(); }; }},
    {"scan_length_wrong", JpegError::badScanHeader, Stage::start,
     [](GreyParts& p) { p.scan = [](JpegStreamBuilder& b) { b.segment(0xDA, {1, 1, 0x00, 0, 63, 0, 0}); }; }},
    {"scan_of_no_components", JpegError::badScanHeader, Stage::start,
     [](GreyParts& p) { p.scan = [](JpegStreamBuilder& b) { b.segment(0xDA, {0, 0, 63, 0}); }; }},
    {"scan_component_unknown", JpegError::unknownScanComponent, Stage::start,
     [](GreyParts& p) { p.scan = [](JpegStreamBuilder& b) { b.scan({{9, 0, 0}}); }; }},
    {"end_where_scan_expected", JpegError::unexpectedMarker, Stage::start,
     [](GreyParts& p) { p.scan = [](JpegStreamBuilder& b) { b.eoi(); }; }},
    {"progressive_without_scan", JpegError::noScan, Stage::start,
     [](GreyParts& p) {
         // With scan and data empty, the end marker follows the tables directly. A progressive
         // picture reports this as noScan, while the sequential one in end_where_scan_expected
         // reports an unexpected marker.
         p.frame = [](JpegStreamBuilder& b) { b.frame(0xC2, 8, 8, {{1, 1, 1, 0}}); };
         p.scan = [](JpegStreamBuilder&) {};
         p.data = [](JpegStreamBuilder&) {};
     }},
    {"257_scans_with_data", JpegError::tooManyScans, Stage::start,
     [](GreyParts& p) {
         p.frame = [](JpegStreamBuilder& b) { b.frame(0xC2, 8, 8, {{1, 1, 1, 0}}); };
         p.scan = [](JpegStreamBuilder& b) {
             // The first DC scan leaves out the lowest bit (Al = 1), which makes the refinement
             // scans from bit 1 to bit 0 valid. It counts towards the limit, so maxScansWithData
             // refinements after it make one scan too many.
             b.scan({{1, 0, 0}}, 0, 0, 0, 1).dcValue(20).flush();
             for (int i = 0; i < JpegDecoder::maxScansWithData; ++i) {
                 // Each refinement carries a bit of data for the single block; a scan without any
                 // would not be one with data.
                 b.scan({{1, 0, 0}}, 0, 0, 1, 0).bits(1, 1).flush();
             }
         };
         p.data = [](JpegStreamBuilder&) {};
     }},
    {"zero_sampling_factor_grey", JpegError::zeroSamplingFactor, Stage::start,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.frame(0xC0, 8, 8, {{1, 0, 1, 0}}); }; }},
    {"dc_selector_4", JpegError::badTableSelector, Stage::start,
     [](GreyParts& p) { p.scan = [](JpegStreamBuilder& b) { b.scan({{1, 4, 0}}); }; }},
    {"ac_selector_4", JpegError::badTableSelector, Stage::start,
     [](GreyParts& p) { p.scan = [](JpegStreamBuilder& b) { b.scan({{1, 0, 4}}); }; }},
    {"quant_selector_4", JpegError::quantTableMissing, Stage::start,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.frame(0xC0, 8, 8, {{1, 1, 1, 4}}); }; }},
    {"quant_table_undefined", JpegError::quantTableMissing, Stage::start,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.frame(0xC0, 8, 8, {{1, 1, 1, 2}}); }; }},
    {"huffman_table_undefined", JpegError::huffmanTableMissing, Stage::start,
     [](GreyParts& p) { p.scan = [](JpegStreamBuilder& b) { b.scan({{1, 0, 1}}); }; }},
    {"mcu_of_12_blocks", JpegError::mcuTooManyBlocks, Stage::start,
     [](GreyParts& p) {
         // Sampling 3x2 gives 6 blocks per MCU, and the scan names the component twice: 12 blocks,
         // where JPEG allows 10.
         p.frame = [](JpegStreamBuilder& b) { b.frame(0xC0, 64, 64, {{1, 3, 2, 0}}); };
         p.scan = [](JpegStreamBuilder& b) { b.scan({{1, 0, 0}, {1, 0, 0}}); };
     }},
    {"scan_row_wider_than_output_row", JpegError::scanRowTooWide, Stage::start,
     [](GreyParts& p) { p.scan = [](JpegStreamBuilder& b) { b.scan({{1, 0, 0}, {1, 0, 0}}); }; }},
    {"four_components", JpegError::badComponentCount, Stage::start,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.segment(0xC0, frameOf(8, 8, 8, 4)); }; }},
    {"chroma_sampled_2x1", JpegError::unsupportedSampling, Stage::start,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.frame(0xC0, 8, 8, {{1, 2, 1, 0}, {2, 2, 1, 0}, {3, 1, 1, 0}}); }; }},
    {"luma_sampled_4x1", JpegError::unsupportedSampling, Stage::start,
     [](GreyParts& p) { p.frame = [](JpegStreamBuilder& b) { b.frame(0xC0, 8, 8, {{1, 4, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}); }; }},
    {"huffman_counts_overfull", JpegError::huffmanCodesOverfull, Stage::start,
     [](GreyParts& p) {
         p.tables = [](JpegStreamBuilder& b) {
             // The tables the scan uses are sent intact first. The faulty one goes to DC table 1,
             // which the scan does not select, so start fails on a table that no block would be
             // decoded with.
             b.identityHuffmanTable(0, 0).identityHuffmanTable(1, 0);
             std::vector<std::uint8_t> payload(17, 0);
             payload[0] = 0x01;
             // One bit has just the two codes 0 and 1, so a third cannot be assigned.
             payload[1] = 3;  // three codes of one bit
             payload.insert(payload.end(), {0, 1, 2});
             dhtPayload(b, payload);
         };
     }},
    {"dc_size_17", JpegError::dcSizeOver16, Stage::rows,
     [](GreyParts& p) { p.data = [](JpegStreamBuilder& b) { b.symbol(17).bits(0, 17).endOfBlock().flush(); }; }},
    {"ac_run_past_63", JpegError::badCoefficientData, Stage::rows,
     [](GreyParts& p) {
         // The first coefficient position after DC is 1. Three values with a run of 15 each move
         // it on by 16, to 17, 33 and 49; the fourth would land on 49 + 15 = 64, past the last
         // position, 63.
         p.data = [](JpegStreamBuilder& b) { b.dcValue(1).acValue(15, 1).acValue(15, 1).acValue(15, 1).acValue(15, 1).flush(); };
     }},
    {"zrl_at_49", JpegError::badCoefficientData, Stage::rows,
     [](GreyParts& p) {
         // From position 49 the sixteen zeros of the ZRL would end at 65. From 48 they would end
         // exactly at 64, which is a full block and no error.
         p.data = [](JpegStreamBuilder& b) { b.dcValue(1).acValue(15, 1).acValue(15, 1).acValue(15, 1).symbol(0xF0).flush(); };
     }},
};

class JpegRejection : public ::testing::TestWithParam<RejectionCase> {};

// The three results together pin down the stage: a construction error also makes start return -1,
// so constructionError is what tells these two stages apart, and a start of 0 marks the failures
// found in the rows.
TEST_P(JpegRejection, FailsWithItsCodeAtItsStage) {
    const RejectionCase& c = GetParam();
    GreyParts parts;
    c.change(parts);
    for (bool fast : {false, true}) {
        const DecodeOutcome outcome = decodeWhole(build(parts), fast);
        EXPECT_EQ(outcome.errorCode, c.code) << jpegErrorMeaning(outcome.errorCode);
        EXPECT_EQ(outcome.constructionError, c.stage == Stage::construction ? c.code : 0);
        EXPECT_EQ(outcome.startResult, c.stage == Stage::rows ? 0 : -1);
        if (c.stage == Stage::rows) {
            // The row result is the same for each of these cases, while errorCode keeps the
            // detail: dc_size_17 ends with dcSizeOver16 there but still returns badCoefficientData
            // from the row.
            EXPECT_EQ(outcome.lastRowResult, JpegError::badCoefficientData);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, JpegRejection, ::testing::ValuesIn(rejectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses EXPECT because the ASSERT macros return without a value and so need a void function. A
// failed decode is therefore reported here, and the caller still goes on to compare the pixels.
std::vector<std::uint8_t> decodedPixels(const std::vector<std::uint8_t>& bytes, bool fast = false) {
    const DecodeOutcome outcome = decodeWhole(bytes, fast);
    EXPECT_EQ(outcome.errorCode, 0) << jpegErrorMeaning(outcome.errorCode);
    EXPECT_EQ(outcome.rowsDelivered, outcome.height);
    return outcome.pixels;
}

TEST(JpegMarkers, FillBytesStuffedZerosAndSkippedSegmentsArePassedOver) {
    GreyParts plain;
    GreyParts padded;
    padded.beforeFrame = [](JpegStreamBuilder& b) {
        // Extra FF bytes may precede a marker, so the first three run into the FF of the
        // quantisation table. After that table, FF 00 is no marker and 12 34 are stray bytes.
        b.raw({0xFF, 0xFF, 0xFF}).quantTable(0, 1).raw({0xFF, 0x00, 0x12, 0x34});
        // An empty APP0 has length 2, the smallest allowed. The APP1 length of 302 needs both of
        // its length bytes, and its content is all FF, the value that otherwise starts a marker.
        b.segment(0xE0, {}).segment(0xFE, {'h', 'i'}).segment(0xE1, std::vector<std::uint8_t>(300, 0xFF));
    };
    EXPECT_EQ(decodedPixels(build(padded)), decodedPixels(build(plain)));
}

TEST(JpegMarkers, DcTableSentWithDestination5BecomesAcTable1) {
    GreyParts parts;
    // Class 0 with destination 5 gives slot 4 x 0 + 5 = 5, which is also the slot of class 1 with
    // destination 1. No other segment defines AC table 1, and with the default tables the same
    // scan header fails as huffman_table_undefined.
    parts.tables = [](JpegStreamBuilder& b) { b.identityHuffmanTable(0, 0).identityHuffmanTable(0, 5); };
    parts.scan = [](JpegStreamBuilder& b) { b.scan({{1, 0, 1}}); };
    const DecodeOutcome outcome = decodeWhole(build(parts), false);
    EXPECT_EQ(outcome.errorCode, 0);
    EXPECT_EQ(outcome.rowsDelivered, 8);
}

TEST(JpegMarkers, SequentialScanDecodesTheWholeBandWhateverItsHeaderSays) {
    GreyParts full;
    // The first value sits at position 1 and leaves the position at 2. Two symbols of run 15 and
    // size 0 skip sixteen zeros each, to 18 and 34, and a run of 5 puts the 25 at 39.
    full.data = [](JpegStreamBuilder& b) { b.dcValue(20).acValue(0, 40).acValue(15, 0).acValue(15, 0).acValue(5, 25).endOfBlock().flush(); };
    GreyParts narrow;
    // The header names the band 5 to 10, which contains neither of the two values, so a decoder
    // that kept to it would give a different picture from the same data.
    narrow.scan = [](JpegStreamBuilder& b) { b.scan({{1, 0, 0}}, 5, 10, 0, 0); };
    narrow.data = full.data;
    const std::vector<std::uint8_t> expected = decodedPixels(build(full));
    EXPECT_EQ(decodedPixels(build(narrow)), expected);
    // The coefficients at zig-zag positions 1 and 39 show: the block is not flat.
    bool flat = true;
    for (std::uint8_t p : expected) {
        flat = flat && p == expected[0];
    }
    EXPECT_FALSE(flat);
}

TEST(JpegMarkers, RestartIntervalDefinedBeforeTheFrameHoldsForTheScan) {
    // Two MCUs with restart interval 1; the second block's marker is the wrong one, which only
    // matters while the interval is in force: the decoder then takes the second block's
    // interval for missing and fills it.
    auto data = [](int marker) {
        // The marker is captured by value because the returned lambda is kept in parts.data and
        // called after data() has returned. Both blocks send DC 40 in full, since the predictor
        // starts again at 0 after a restart.
        return [marker](JpegStreamBuilder& b) { b.dcValue(40).endOfBlock().restartMarker(marker).dcValue(40).endOfBlock().flush(); };
    };
    GreyParts parts;
    // The interval comes before the frame segment, so it has to survive the frame header to be in
    // force in the scan.
    parts.beforeFrame = [](JpegStreamBuilder& b) { b.restartInterval(1).quantTable(0, 1); };
    parts.frame = [](JpegStreamBuilder& b) { b.frame(0xC0, 16, 8, {{1, 1, 1, 0}}); };
    parts.data = data(0);
    const DecodeOutcome good = decodeWhole(build(parts), true);
    EXPECT_EQ(good.errorCode, 0);
    EXPECT_EQ(good.damage.intervalsFilled, 0);
    // The first marker due is number 0. Number 1 in its place costs one filled interval but is no
    // error, so errorCode stays 0.
    parts.data = data(1);
    const DecodeOutcome wrongMarker = decodeWhole(build(parts), true);
    EXPECT_EQ(wrongMarker.errorCode, 0);
    EXPECT_EQ(wrongMarker.damage.intervalsFilled, 1);
}

TEST(JpegErrors, EveryCodeHasItsOwnMeaning) {
    std::vector<std::string> meanings;
    for (std::int32_t code = -240; code <= 0; ++code) {
        const std::string meaning = jpegErrorMeaning(code);
        // The fallback text is shared by all codes without a meaning, so it is left out of the
        // comparison for duplicates.
        if (meaning != "unknown error") {
            EXPECT_EQ(std::count(meanings.begin(), meanings.end(), meaning), 0) << meaning;
            meanings.push_back(meaning);
        }
    }
    EXPECT_EQ(std::string(jpegErrorMeaning(JpegError::poolFull)), "block pool full");
    // -120 lies inside the range swept above and has no meaning of its own, so this shows that a
    // gap gives the fallback text.
    EXPECT_EQ(std::string(jpegErrorMeaning(-220 + 100)), "unknown error");
    // -214, -220 and -224 fill gaps in the range; -234 to -236 follow it.
    for (std::int32_t code : {-214, -220, -224, -234, -235, -236}) {
        // The sweep skips codes that give the fallback, so it would not notice if one of these
        // lost its meaning.
        EXPECT_NE(std::string(jpegErrorMeaning(code)), "unknown error") << code;
    }
}

}  // namespace
