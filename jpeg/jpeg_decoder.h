// A pull decoder for Huffman-coded sequential (SOF0, SOF1) and progressive (SOF2) JPEG streams
// with 8-bit samples, grey or YCbCr, delivering rows of 8-bit pixels: construct over a stream,
// start, then readRow once per image row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jpeg/block_pool.h"
#include "jpeg/header_bit_reader.h"
#include "jpeg/huffman_decoding_table.h"
#include "jpeg/input_buffer.h"
#include "jpeg/jpeg_entropy_state.h"
#include "jpeg/jpeg_errors.h"
#include "jpeg/jpeg_frame.h"
#include "jpeg/jpeg_input_stream.h"
#include "jpeg/jpeg_output.h"
#include "jpeg/jpeg_planes.h"
#include "jpeg/jpeg_scan.h"
#include "jpeg/jpeg_tables.h"

class JpegDecoder {
public:
    // Reads the stream up to and including the frame header. A failure leaves its code in
    // errorCode (JpegError::none otherwise), the stream closed and the pool empty; the object is
    // complete either way.
    JpegDecoder(JpegInputStream* stream, bool fastPath);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Sets up the output and the first scan (sequential) or decodes every scan (progressive).
    // 0 on success or when already started, -1 on failure or after an earlier failure.
    std::int32_t start();

    // The next row: 0 with the row and its length (rowBytes), 1 once all rows were delivered,
    // -1 when failed or not started, JpegError::badCoefficientData when decoding the row failed
    // (the failure's own code in errorCode).
    std::int32_t readRow(const std::uint8_t*& row, std::int32_t& length);

    std::int32_t width() const { return frame_.width; }
    std::int32_t height() const { return frame_.height; }
    std::int32_t componentCount() const { return frame_.componentCount; }
    bool progressive() const { return frame_.progressive; }
    std::int32_t pixelStride() const { return output_.pixelStride; }
    std::int32_t rowBytes() const { return output_.rowBytes; }
    // Why the decoder failed; JpegError::none while it has not.
    JpegError::Code errorCode() const { return errorCode_; }
    bool started() const { return started_; }
    bool fastPath() const { return fastPath_; }
    std::int32_t bytesConsumed() const { return input_.bytesConsumed(); }
    // Complete once the last row was delivered (progressive frames: once started).
    const JpegDamage& damage() const { return entropy_.damage; }

    // Scans that carry data, at most, in one frame; real pictures use about ten. Each scan may
    // walk the whole image, so this bounds the work a short file can ask for.
    static constexpr int maxScansWithData = 256;

private:
    static constexpr int maxComponents = JpegFrame::maxComponents;
    static constexpr int maxBlocksInMcu = JpegScan::maxBlocksInMcu;

    // Error exit and the first scan of a sequential frame (jpeg_decoder.cpp).
    void fail(JpegError::Code code);
    void setUpSequentialScan();  // reads the first scan header, then setUpScan

    // The frame (jpeg_frame.cpp).
    void findStartOfImage();
    void readFrameMarker();
    void parseFrameHeader();

    // The table segments (jpeg_tables.cpp).
    void parseHuffmanTables();
    void parseQuantTables();
    void parseRestartInterval();
    void requireFrameQuantTables();

    // The marker loop (jpeg_markers.cpp).
    std::uint32_t getHeaderBits(int n) { return header_.get(input_, n); }
    // With `afterScanData`, restart markers are passed over: one after a scan's last interval
    // carries nothing.
    int readMarker(bool afterScanData = false);
    // The marker readMarker just returned came from the input, not from past its end.
    bool markerWasInInput() const;
    void skipSegment();

    // The scan (jpeg_scan.cpp).
    void parseScanHeader();
    void computeScanGeometry();
    void checkScanTables();
    void buildScanTables();
    void requireScanQuantTables();
    // After the last scan into planes: the output's MCU rows hold every frame component.
    void useAllFrameComponents();
    void beginScanBits();
    // For the scan header just read: geometry, tables, DC predictors, restart counters and the
    // hand-over to the entropy decoder.
    void setUpScan();

    // Sequential entropy decoding (jpeg_sequential.cpp).
    void decodeMcuRow();
    // MCUs first .. first + count - 1 of the row, without restart handling.
    void decodeMcus(int first, int count);
    // As decodeMcus inside one restart interval: corrupt data fills the rest of the interval.
    void decodeIntervalPart(int first, int count);
    // MCUs of the row left without data: all coefficients 0.
    void clearMcus(int first, int count);
    // Block b's DC difference (component c) added to that component's predictor; both loops.
    template <typename Reader>
    [[gnu::always_inline]] inline void decodeDcDifference(Reader& reader, JpegInputBuffer& input, int b, int c);
    template <typename Reader, bool scaled>
    Reader decodeMcusWith(Reader reader, int first, int count);
    // The fast path's loop: the 64-bit reader and scaled tables (dequantised by the transform).
    JpegEntropyBitReader64 decodeMcusFast(JpegEntropyBitReader64 reader, int first, int count);
    void finishImage();
    // Whether the entropy reader holding `bitsHeld` bits has given out fill as data: the data
    // ran out before the decoder was done with it.
    bool fillWasDecoded(int bitsHeld) const { return 8 * input_.fillServed() > bitsHeld; }

    // The entropy state: its reset at each scan, the reader choice, and restart intervals
    // (jpeg_entropy_state.cpp).
    void resetEntropyState();
    void chooseReader();
    // At the end of an interval: finds the next marker and resynchronises on it (see there).
    void processRestart();
    void startInterval();
    void primeEntropyReader();
    // The next marker in the entropy data, FF and code consumed; -1 at the end of the input.
    int findMarkerInData();

    // Scans into whole-image coefficient planes (jpeg_planes.cpp).
    // Whether the output's MCU rows come from the planes: for every progressive frame, and for a
    // sequential frame whose first scan lacks a component.
    void choosePlanesForFrame();
    void choosePlanesForFirstScan();
    // Every scan up to EOI into the planes: a progressive frame's, or a sequential frame's whose
    // components come in separate scans, which walk the planes alike. With `firstScanSetUp` the
    // first scan header was read and set up.
    void decodeProgressiveScans(bool firstScanSetUp);
    void allocatePlanes();
    // The scan starts at a marker (other than a restart marker) or at the end of the input.
    bool scanCarriesNoData();
    void walkScan();
    // Nothing but fill is left for the next bit of the scan, in a reader holding `bitsHeld`.
    bool scanDataUsedUp(int bitsHeld) const { return 8 * input_.fillServed() >= bitsHeld; }
    // MCUs first .. end - 1 of the scan, each block through `routine`; returns where it stopped:
    // end, or earlier when the scan's data ran out. The walk reads through a copy of the 64-bit
    // entropy reader, held (cursor and all) in registers, and stores it back at the end.
    template <typename Routine>
    void walkScanWith(Routine routine);
    template <typename Routine>
    std::int32_t walkMcus(Routine routine, std::int32_t first, std::int32_t end);
    // The block routines, each for component c's block (x, y) of its plane.
    void decodeDcFirst(JpegEntropyBitReader64& reader, int c, int x, int y);
    void decodeDcRefine(JpegEntropyBitReader64& reader, int c, int x, int y);
    void decodeAcFirst(JpegEntropyBitReader64& reader, int c, int x, int y);
    void decodeAcRefine(JpegEntropyBitReader64& reader, int c, int x, int y);
    void decodeSequentialBlock(JpegEntropyBitReader64& reader, int c, int x, int y);
    // The coefficients of the output's next MCU row out of the planes (any frame that uses them).
    void copyProgressiveMcuRow();

    // Output (jpeg_output.cpp).
    void setUpOutput();
    void reconstructMcuRow();
    void reconstructFast();  // the fast transform, two blocks at a time
    const std::uint8_t* produceRow();

    // The decoder itself: how it stands, its input and its memory.
    JpegError::Code errorCode_ = JpegError::none;
    bool started_ = false;
    bool fastPath_;
    bool scaledDequant_;
    JpegInputBuffer input_;
    JpegBlockPool pool_;
    JpegHeaderBitReader header_;

    // The stages' records, each filled by its own file.
    JpegFrame frame_;                    // jpeg_frame.cpp
    JpegTables tables_;                  // jpeg_tables.cpp
    JpegScan scan_;                      // jpeg_scan.cpp
    JpegEntropyState entropy_;           // jpeg_entropy_state.cpp, advanced by the decoding loops
    JpegPlanes planes_;                  // jpeg_planes.cpp
    JpegOutput output_;                  // jpeg_output.cpp
    JpegCoefficientRow coefficientRow_;  // set up by jpeg_output.cpp, each row written by the decoding
};
