// Public operations of the decoder, its error exit, and the first scan of a sequential frame.
#include "jpeg/jpeg_decoder.h"

#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_errors.h"

JpegDecoder::JpegDecoder(JpegInputStream* stream, bool fastPath) : fastPath_(fastPath), scaledDequant_(fastPath) {
    input_.attach(stream);
    try {
        if (stream != nullptr) {
            stream->open();
        }
        input_.refillInput();
        header_.prime(input_);
        findStartOfImage();
        readFrameMarker();
    } catch (const JpegDecodeFailure& failure) {
        fail(failure.code);
    }
}

JpegDecoder::~JpegDecoder() {
    input_.releaseStream();
}

std::int32_t JpegDecoder::start() {
    if (started_) {
        return 0;
    }
    if (errorCode_ != JpegError::none) {
        return -1;
    }
    try {
        setUpOutput();
        choosePlanesForFrame();
        if (frame_.progressive) {
            decodeProgressiveScans(false);
        } else {
            setUpSequentialScan();
            if (planes_.inUse) {
                decodeProgressiveScans(true);
            }
        }
        // Reconstruction on the fast path and the progressive dequantisation read every frame
        // component's table, not only the first scan's; both paths make the same demand so that
        // they accept the same pictures.
        requireFrameQuantTables();
    } catch (const JpegDecodeFailure& failure) {
        fail(failure.code);
        return -1;
    }
    started_ = true;
    return 0;
}

std::int32_t JpegDecoder::readRow(const std::uint8_t*& row, std::int32_t& length) {
    if (errorCode_ != JpegError::none || !started_) {
        return -1;
    }
    if (output_.rowsLeft == 0) {
        return 1;
    }
    try {
        const std::uint8_t* produced = produceRow();
        row = produced;
        length = output_.rowBytes;
    } catch (const JpegDecodeFailure& failure) {
        fail(failure.code);
        return JpegError::badCoefficientData;
    }
    return 0;
}

void JpegDecoder::fail(JpegError::Code code) {
    errorCode_ = code;
    input_.releaseStream();
    pool_.freeAll();
    tables_.forgetPoolBlocks();
    scan_.forgetPoolBlocks();
    planes_.forgetPoolBlocks();
    output_.forgetPoolBlocks();
    coefficientRow_.forgetPoolBlocks();
}

void JpegDecoder::setUpSequentialScan() {
    if (readMarker() != 0xDA) {
        raiseDecodeFailure(JpegError::unexpectedMarker);
    }
    parseScanHeader();
    choosePlanesForFirstScan();
    setUpScan();
}
