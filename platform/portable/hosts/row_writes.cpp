/*
 * Copies one row to several output rows, with cache-bypassing stores on x86-64 and plain memcpy
 * elsewhere. Alignment is worked out afresh for each output row, so the pitch need not be a
 * multiple of 16. The thread that streamed the rows must call finishStreamedRows before signalling
 * that they are ready.
 */
#include "platform/portable/hosts/row_writes.h"

#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace portable {

namespace {

#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)

// The row's bytes up to the first 16-byte boundary of the output and after the last one are
// written as usual, the rest in whole 16-byte streaming stores.
void streamRow(const std::uint8_t* row, std::size_t bytes, std::uint8_t* out) {
    // Streaming stores fault on an unaligned address. An output address ending in 0x4 gives 12;
    // the outer mask turns 16 into 0 when already aligned.
    std::size_t head = (16 - (reinterpret_cast<std::uintptr_t>(out) & 15)) & 15;
    // Keeps a very short row in bounds and stops bytes - i from wrapping below.
    if (head > bytes) head = bytes;
    std::memcpy(out, row, head);
    std::size_t i = head;
    for (; i + 64 <= bytes; i += 64) {
        const auto* from = reinterpret_cast<const __m128i*>(row + i);
        auto* to = reinterpret_cast<__m128i*>(out + i);
        const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
        const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
        _mm_stream_si128(to, a);
        _mm_stream_si128(to + 1, b);
        _mm_stream_si128(to + 2, c);
        _mm_stream_si128(to + 3, d);
    }
    for (; i + 16 <= bytes; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
    // At most 15 bytes remain here.
    std::memcpy(out + i, row + i, bytes - i);
}

#endif

}  // namespace

void streamRows(const std::uint8_t* row, std::size_t bytes, std::uint8_t* out, std::ptrdiff_t pitch, int rows) {
#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)
    for (int y = 0; y < rows; ++y, out += pitch) streamRow(row, bytes, out);
#else
    for (int y = 0; y < rows; ++y, out += pitch) std::memcpy(out, row, bytes);
#endif
}

void finishStreamedRows() {
#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)
    // Streaming stores are weakly ordered; the fence puts them ahead of any later store, such as a
    // ready flag.
    _mm_sfence();
#endif
}

}  // namespace portable
