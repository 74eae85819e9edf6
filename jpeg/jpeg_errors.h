// Error codes of the JPEG decoder (reported by JpegDecoder::errorCode) and their meanings.
#pragma once

#include <cstdint>

namespace JpegError {
// Why the decoder failed; none while it has not. The values are the numbers the decoder's
// callers print and compare, so a code converts to its number wherever one is asked for.
enum Code : std::int32_t {
    none = 0,                           // no failure
    huffmanCountsOver255 = -200,        // DHT: code counts add up to more than 255
    huffmanBadClassOrSlot = -201,       // DHT: class not 0/1, or slot 8 or more
    huffmanBadLength = -202,            // DHT: length below 2 or table overruns it
    quantBadLength = -203,              // DQT: length below 2
    quantBadDestination = -204,         // DQT: destination above 3
    badPrecision = -205,                // frame: sample precision other than 8
    badHeight = -206,                   // frame: height below 1 or above 8192
    badWidth = -207,                    // frame: width below 1 or above 8192
    tooManyComponents = -208,           // frame: more than 4 components
    badFrameLength = -209,              // frame: length other than 8 + 3 x N
    badSegmentLength = -210,            // skipped segment with length below 2
    badRestartLength = -211,            // DRI: length other than 4
    badScanHeader = -212,               // SOS: bad length or component count
    unknownScanComponent = -213,        // SOS: identifier not in the frame
    zeroSamplingFactor = -214,          // one-component frame with a factor of 0
    arithmeticCoding = -215,            // SOF9 frame or DAC marker
    unexpectedMarker = -216,            // marker not allowed where it was met
    noStartOfImage = -217,              // no SOI within the first 512 bytes
    unsupportedFrame = -218,            // first frame marker not SOF0/1/2/9
    quantTableOverrun = -219,           // DQT: table overruns the segment
    badTableSelector = -220,            // SOS: Td or Ta above 3
    poolFull = -221,                    // all 100 pool slots in use
    quantTableMissing = -222,           // quantisation table not defined
    huffmanTableMissing = -223,         // Huffman table the scan needs undefined
    mcuTooManyBlocks = -224,            // scan MCU of more than 10 blocks
    badComponentCount = -225,           // frame has neither 1 nor 3 components
    unsupportedSampling = -226,         // three components, unsupported sampling
    badCoefficientData = -227,          // AC run past 63 / bad refinement size; row failure
    badRestartMarker = -228,            // no longer raised: restart markers are resynchronised
    blockOutOfRange = -229,             // MCU row too wide / block outside a plane
    badProgressiveScan = -230,          // bad Ss/Se, or AC scan of several components
    badSuccessiveApproximation = -231,  // refinement scan with Al != Ah - 1
    streamReadFailed = -232,            // the stream's read returned -1
    outOfMemory = -233,                 // the heap refused an allocation
    dcSizeOver16 = -234,                // a DC difference of more than 16 bits
    scanRowTooWide = -235,              // sequential scan row holds more blocks than the output row
    huffmanCodesOverfull = -236,        // DHT counts describe more codes than fit their lengths
    noScan = -237,                      // progressive frame: end of image before any scan
    tooManyScans = -238,                // more scans with data than any real picture has
};
}  // namespace JpegError

// A short English meaning of a decoder error code ("no error" for JpegError::none, "unknown
// error" for a number that is no code).
const char* jpegErrorMeaning(std::int32_t code);
