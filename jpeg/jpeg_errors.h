// Error codes of the JPEG decoder (stored in JpegDecoder::errorCode) and their meanings.
#pragma once

#include <cstdint>

namespace JpegError {
constexpr std::int32_t huffmanCountsOver255 = -200;       // DHT: code counts add up to more than 255
constexpr std::int32_t huffmanBadClassOrSlot = -201;      // DHT: class not 0/1, or slot 8 or more
constexpr std::int32_t huffmanBadLength = -202;           // DHT: length below 2 or table overruns it
constexpr std::int32_t quantBadLength = -203;             // DQT: length below 2
constexpr std::int32_t quantBadDestination = -204;        // DQT: destination above 3
constexpr std::int32_t badPrecision = -205;               // frame: sample precision other than 8
constexpr std::int32_t badHeight = -206;                  // frame: height below 1 or above 8192
constexpr std::int32_t badWidth = -207;                   // frame: width below 1 or above 8192
constexpr std::int32_t tooManyComponents = -208;          // frame: more than 4 components
constexpr std::int32_t badFrameLength = -209;             // frame: length other than 8 + 3 x N
constexpr std::int32_t badSegmentLength = -210;           // skipped segment with length below 2
constexpr std::int32_t badRestartLength = -211;           // DRI: length other than 4
constexpr std::int32_t badScanHeader = -212;              // SOS: bad length or component count
constexpr std::int32_t unknownScanComponent = -213;       // SOS: identifier not in the frame
constexpr std::int32_t zeroSamplingFactor = -214;         // one-component frame with a factor of 0
constexpr std::int32_t arithmeticCoding = -215;           // SOF9 frame or DAC marker
constexpr std::int32_t unexpectedMarker = -216;           // marker not allowed where it was met
constexpr std::int32_t noStartOfImage = -217;             // no SOI within the first 512 bytes
constexpr std::int32_t unsupportedFrame = -218;           // first frame marker not SOF0/1/2/9
constexpr std::int32_t quantTableOverrun = -219;          // DQT: table overruns the segment
constexpr std::int32_t badTableSelector = -220;           // SOS: Td or Ta above 3
constexpr std::int32_t poolFull = -221;                   // all 100 pool slots in use
constexpr std::int32_t quantTableMissing = -222;          // quantisation table not defined
constexpr std::int32_t huffmanTableMissing = -223;        // Huffman table the scan needs undefined
constexpr std::int32_t mcuTooManyBlocks = -224;           // scan MCU of more than 10 blocks
constexpr std::int32_t badComponentCount = -225;          // frame has neither 1 nor 3 components
constexpr std::int32_t unsupportedSampling = -226;        // three components, unsupported sampling
constexpr std::int32_t badCoefficientData = -227;         // AC run past 63 / bad refinement size; row failure
constexpr std::int32_t badRestartMarker = -228;           // no longer raised: restart markers are resynchronised
constexpr std::int32_t blockOutOfRange = -229;            // MCU row too wide / block outside a plane
constexpr std::int32_t badProgressiveScan = -230;         // bad Ss/Se, or AC scan of several components
constexpr std::int32_t badSuccessiveApproximation = -231; // refinement scan with Al != Ah - 1
constexpr std::int32_t streamReadFailed = -232;           // the stream's read returned -1
constexpr std::int32_t outOfMemory = -233;                // the heap refused an allocation
constexpr std::int32_t dcSizeOver16 = -234;               // a DC difference of more than 16 bits
constexpr std::int32_t scanRowTooWide = -235;             // sequential scan row holds more blocks than the output row
constexpr std::int32_t huffmanCodesOverfull = -236;       // DHT counts describe more codes than fit their lengths
constexpr std::int32_t noScan = -237;                     // progressive frame: end of image before any scan
constexpr std::int32_t tooManyScans = -238;               // more scans with data than any real picture has
}  // namespace JpegError

// A short English meaning of a decoder error code ("no error" for 0, "unknown error" otherwise).
const char* jpegErrorMeaning(std::int32_t code);
