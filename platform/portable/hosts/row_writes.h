// Writing one formed row into every output row that shows it. A paint larger than the cache
// writes with streaming stores: ordinary stores would first read each output line into a cache
// it cannot stay in, and the rows are not read back by the painter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace portable {

// Paints that write at least this many bytes stream them: past about half a desktop
// processor's last-level cache (16 MiB: a 3840 x 2160 frame at 32 bits is 33 MB, 1920 x 1080 is
// 8 MB). Measured here: 33 MB in 15 KB rows, 1.2 ms ordinary, 0.9 ms streamed; 8 MB 0.15 ms
// ordinary, 0.25 ms streamed.
inline constexpr std::size_t streamedPaintBytes = std::size_t{16} << 20;

// `bytes` bytes of `row` written to `rows` output rows from `out`, `pitch` bytes apart, with
// streaming stores.
void streamRows(const std::uint8_t* row, std::size_t bytes, std::uint8_t* out, std::ptrdiff_t pitch, int rows);

// The same with streaming stores or, for a paint that fits the cache, ordinary ones.
inline void writeRows(const std::uint8_t* row, std::size_t bytes, std::uint8_t* out, std::ptrdiff_t pitch, int rows,
                      bool streaming) {
    if (streaming) return streamRows(row, bytes, out, pitch, rows);
    for (int y = 0; y < rows; ++y, out += pitch) std::memcpy(out, row, bytes);
}

// Makes streamed rows visible to whatever reads the output next (another thread, the window
// system); called once a paint's streamed rows are written.
void finishStreamedRows();

}  // namespace portable
