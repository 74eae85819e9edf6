// Arbitrary bytes through the picture store's decoding calls: decodeJpegMemory (which builds the
// memory stream and the decoder and runs decodeRows) on the fast path the store uses and on the
// accurate path the decode tool offers. Any crash, leak or sanitizer report is a finding; so is
// a result that breaks what the store promises, and so is a disagreement of the two paths on
// whether the input decodes (picture_decode_checks.h says the one difference allowed).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "fuzz/picture_decode_checks.h"
#include "pictures/picture_decoding.h"

namespace {

// Pictures above this many pixels are skipped: a few header bytes can ask for 8192 x 8192, whose
// decode under the sanitizers costs far more than its coverage is worth; 128 x 128 still runs,
// and fuzz/seeds holds small crops of the larger corpus pictures.
constexpr std::int64_t maxFuzzedPixels = std::int64_t{1} << 15;

void check(const char* fault) {
    if (fault == nullptr) return;
    std::fprintf(stderr, "jpeg_decode_fuzzer: %s\n", fault);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return 0;
    const auto length = static_cast<std::int32_t>(size);

    const HeaderProbe header = probeHeader(data, length);
    if (header.errorCode == 0 && static_cast<std::int64_t>(header.width) * header.height > maxFuzzedPixels) return 0;

    DecodedPicture fast(true);
    const bool fastDecoded = decodeJpegMemory(fast, data, length);
    check(decodedPictureFault(fast, fastDecoded, header));

    DecodedPicture accurate(false);
    const bool accurateDecoded = decodeJpegMemory(accurate, data, length);
    check(decodedPictureFault(accurate, accurateDecoded, header));

    check(pathDisagreement(fast, fastDecoded, accurate, accurateDecoded));
    return 0;
}
