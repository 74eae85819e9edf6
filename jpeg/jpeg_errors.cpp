/*
 * Turns a decoder error number into a fixed English phrase by searching a constant table from the
 * top. The lookup takes a plain 32-bit number, so a value read back from a log or another caller
 * works as well as a JpegError::Code. It keeps no state and allocates nothing. The returned
 * pointer refers to a string literal, so it stays valid for the whole run and must not be freed.
 */
#include "jpeg/jpeg_errors.h"

namespace {

struct ErrorMeaning {
    JpegError::Code code;
    const char* meaning;
};

// Rows are matched by code, not by position, so their order is free. A code added to JpegError
// without a row here still compiles, but is then reported as "unknown error". With two rows for
// one code, the upper one would win.
constexpr ErrorMeaning errorMeanings[] = {
    {JpegError::none, "no error"},
    {JpegError::huffmanCountsOver255, "Huffman table code counts add up to more than 255"},
    {JpegError::huffmanBadClassOrSlot, "Huffman table class or destination out of range"},
    {JpegError::huffmanBadLength, "Huffman table segment length wrong"},
    {JpegError::quantBadLength, "quantisation table segment length below 2"},
    {JpegError::quantBadDestination, "quantisation table destination above 3"},
    {JpegError::badPrecision, "sample precision other than 8 bits"},
    {JpegError::badHeight, "image height below 1 or above 8192"},
    {JpegError::badWidth, "image width below 1 or above 8192"},
    {JpegError::tooManyComponents, "frame with more than 4 components"},
    {JpegError::badFrameLength, "frame header length does not match its component count"},
    {JpegError::badSegmentLength, "marker segment length below 2"},
    {JpegError::badRestartLength, "restart interval segment length other than 4"},
    {JpegError::badScanHeader, "scan header length or component count wrong"},
    {JpegError::unknownScanComponent, "scan names a component the frame does not have"},
    {JpegError::zeroSamplingFactor, "one-component frame with a sampling factor of 0"},
    {JpegError::arithmeticCoding, "arithmetic coding is not supported"},
    {JpegError::unexpectedMarker, "unexpected marker"},
    {JpegError::noStartOfImage, "no start-of-image marker"},
    {JpegError::unsupportedFrame, "unsupported kind of frame"},
    {JpegError::quantTableOverrun, "quantisation table runs past its segment"},
    {JpegError::badTableSelector, "scan selects a Huffman table above 3"},
    {JpegError::poolFull, "block pool full"},
    {JpegError::quantTableMissing, "quantisation table not defined"},
    {JpegError::huffmanTableMissing, "Huffman table not defined"},
    {JpegError::mcuTooManyBlocks, "scan MCU of more than 10 blocks"},
    {JpegError::badComponentCount, "frame has neither 1 nor 3 components"},
    {JpegError::unsupportedSampling, "unsupported chroma sampling"},
    {JpegError::badCoefficientData, "corrupt coefficient data"},
    {JpegError::badRestartMarker, "restart marker missing or out of order"},
    {JpegError::blockOutOfRange, "block outside the image"},
    {JpegError::badProgressiveScan, "bad progressive scan parameters"},
    {JpegError::badSuccessiveApproximation, "bad successive approximation parameters"},
    {JpegError::streamReadFailed, "the input stream cannot be read"},
    {JpegError::outOfMemory, "out of memory"},
    {JpegError::dcSizeOver16, "DC difference of more than 16 bits"},
    {JpegError::scanRowTooWide, "scan row wider than the image's MCU row"},
    {JpegError::huffmanCodesOverfull, "Huffman code counts exceed what their lengths can hold"},
    {JpegError::noScan, "the image ends before its first scan"},
    {JpegError::tooManyScans, "more than 256 scans carry data"},
};

}  // namespace

// For -221 the search stops at the poolFull row and returns "block pool full"; 0 matches the first
// row; 5 matches none.
const char* jpegErrorMeaning(std::int32_t code) {
    for (const ErrorMeaning& entry : errorMeanings) {
        // Code has std::int32_t as its underlying type, so the two compare as numbers without a
        // cast.
        if (entry.code == code) {
            return entry.meaning;
        }
    }
    // Callers can print the result directly, as it is not null even for an unlisted number.
    return "unknown error";
}
