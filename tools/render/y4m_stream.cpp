/*
 * Encodes captured RGB frames as a stream header followed by FRAME records on a C file. Unpaced,
 * write() emits each frame at once; paced, it holds one frame until the next one's time shows how
 * many steps the held one lasts, and finish() must be called to emit the last. Both paths end in
 * writeTimes(), which writes the header on first use, scales a frame of a different size, converts
 * it to planes and writes those as often as asked. The scaling and plane buffers are members so
 * that their memory is reused between frames.
 */
#include "tools/render/y4m_stream.h"

#include <algorithm>

namespace render {

namespace {

// BT.601 studio range from 8-bit RGB, in 8.8 fixed point.
inline std::uint8_t lumaOf(int r, int g, int b) { return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
// The three weights add up to 0, so any grey gives 128. Pure blue gives 240 and pure yellow 16, so
// the result fits the byte without clamping; negative sums rely on the shift rounding down.
inline std::uint8_t blueDifferenceOf(int r, int g, int b) {
    return static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}
// Again the weights cancel for grey; here pure red gives 240 and pure cyan 16.
inline std::uint8_t redDifferenceOf(int r, int g, int b) {
    return static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

}  // namespace

Y4mStream::Y4mStream(std::FILE* file, int rateNumerator, int rateDenominator, bool pacedByClock)
    : paced_(pacedByClock), file_(file), rateNumerator_(rateNumerator), rateDenominator_(rateDenominator) {}

std::uint64_t Y4mStream::stepsBefore(DWORD timeMs) const {
    // Step j begins at first + j x 1000 x D / N ms; those before timeMs number
    // ceil((timeMs - first) x N / (1000 x D)).
    const std::uint64_t elapsed = timeMs > firstTimeMs_ ? timeMs - firstTimeMs_ : 0;
    const std::uint64_t stepLength = 1000 * static_cast<std::uint64_t>(rateDenominator_);
    // Adding stepLength - 1 rounds the division up. At 30:1, 100 ms gives (3000 + 999) / 1000 = 3:
    // the steps at 0, 33.3 and 66.7 ms. A step starting exactly at timeMs is not counted, and zero
    // elapsed time gives 0.
    return (elapsed * static_cast<std::uint64_t>(rateNumerator_) + stepLength - 1) / stepLength;
}

bool Y4mStream::write(const portable::CapturedFrame& frame) {
    if (!paced_) return writeTimes(frame, 1);
    // The first paced frame sets the time origin and writes nothing, not even the header.
    if (!holding_) {
        firstTimeMs_ = frame.timeMs;
        held_ = frame;
        holding_ = true;
        return true;
    }
    // `due` is a total since the first frame, so rounding does not build up. At 25:1 with frames
    // at 0, 30, 50 and 60 ms, the totals are 1, 2 and 2: the first two frames are written once
    // each and the one at 50 is replaced unwritten.
    const std::uint64_t due = stepsBefore(frame.timeMs);
    const bool written = due <= steps_ || writeTimes(held_, due - steps_);
    // The maximum keeps the total from falling when a frame's time is not later than the previous
    // one's.
    steps_ = std::max(steps_, due);
    held_ = frame;
    return written;
}

// The last frame has no successor to measure it by, so it gets one step. Clearing holding_ makes a
// second call do nothing; unpaced, nothing is ever held.
bool Y4mStream::finish() {
    if (!holding_) return true;
    holding_ = false;
    ++steps_;
    return writeTimes(held_, 1);
}

bool Y4mStream::writeTimes(const portable::CapturedFrame& frame, std::uint64_t times) {
    // No frame written yet means that the header is still due. This first frame fixes the size for
    // good, so an empty one is refused here, while a later empty one is scaled to black.
    if (frames_ == 0) {
        if (frame.width <= 0 || frame.height <= 0) return false;
        width_ = frame.width;
        height_ = frame.height;
        if (std::fprintf(file_, "YUV4MPEG2 W%d H%d F%d:%d Ip A1:1 C420jpeg\n", width_, height_, rateNumerator_,
                         rateDenominator_) < 0)
            return false;
    }
    const std::uint8_t* rgb = frame.rgb.data();
    if (frame.width != width_ || frame.height != height_) {
        scaleToStream(frame);
        rgb = scaled_.data();
    }
    // Converted once, before the loop: repeats write the same planes again.
    convert(rgb);
    for (std::uint64_t i = 0; i < times; ++i) {
        if (std::fputs("FRAME\n", file_) < 0) return false;
        if (std::fwrite(planes_.data(), 1, planes_.size(), file_) != planes_.size()) return false;
        ++frames_;
    }
    // Flushing makes a write error held back by buffering show up in this call's result.
    return std::fflush(file_) == 0;
}

// Bilinear scaling with pixel centres mapped onto pixel centres (16.16 fixed point).
void Y4mStream::scaleToStream(const portable::CapturedFrame& frame) {
    scaled_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    if (frame.width <= 0 || frame.height <= 0) {
        std::fill(scaled_.begin(), scaled_.end(), std::uint8_t{0});
        return;
    }
    const std::int64_t stepX = (static_cast<std::int64_t>(frame.width) << 16) / width_;
    const std::int64_t stepY = (static_cast<std::int64_t>(frame.height) << 16) / height_;
    const std::size_t inStride = static_cast<std::size_t>(frame.width) * 3;
    std::uint8_t* out = scaled_.data();
    for (int y = 0; y < height_; ++y) {
        // Maps the centre of output row y to a source position, less half a pixel. Scaling 4 rows
        // to 2, stepY is 0x20000 and row 0 lands on 0x8000, halfway between source rows 0 and 1.
        // When enlarging, the outer rows would fall outside the source; the clamp repeats the edge
        // instead.
        const std::int64_t sy = std::clamp<std::int64_t>(y * stepY + stepY / 2 - 0x8000, 0, (static_cast<std::int64_t>(frame.height) - 1) << 16);
        const int y0 = static_cast<int>(sy >> 16);
        // On the last row both neighbours are the same row, which keeps the reads inside the
        // frame. x1 does likewise for columns.
        const int y1 = std::min(y0 + 1, frame.height - 1);
        const int fy = static_cast<int>(sy & 0xFFFF);
        const std::uint8_t* row0 = frame.rgb.data() + static_cast<std::size_t>(y0) * inStride;
        const std::uint8_t* row1 = frame.rgb.data() + static_cast<std::size_t>(y1) * inStride;
        for (int x = 0; x < width_; ++x) {
            const std::int64_t sx = std::clamp<std::int64_t>(x * stepX + stepX / 2 - 0x8000, 0, (static_cast<std::int64_t>(frame.width) - 1) << 16);
            const int x0 = static_cast<int>(sx >> 16);
            const int x1 = std::min(x0 + 1, frame.width - 1);
            const int fx = static_cast<int>(sx & 0xFFFF);
            for (int c = 0; c < 3; ++c) {
                const std::int64_t top = row0[x0 * 3 + c] * (0x10000 - fx) + row0[x1 * 3 + c] * fx;
                const std::int64_t bottom = row1[x0 * 3 + c] * (0x10000 - fx) + row1[x1 * 3 + c] * fx;
                // Each pair of weights sums to 65536, so the product is scaled by 2^32; adding
                // 2^31 before the shift rounds to nearest.
                const std::int64_t v = (top * (0x10000 - fy) + bottom * fy + (std::int64_t{1} << 31)) >> 32;
                *out++ = static_cast<std::uint8_t>(v);
            }
        }
    }
}

// Luma per pixel; each chroma sample from the mean colour of its 2 x 2 block (fewer at odd edges).
void Y4mStream::convert(const std::uint8_t* rgb) {
    const std::size_t w = static_cast<std::size_t>(width_);
    const std::size_t h = static_cast<std::size_t>(height_);
    // Rounded up so that odd edges get a chroma sample: a 5 x 3 frame has 3 x 2 chroma planes and
    // takes 15 + 12 = 27 bytes.
    const std::size_t cw = (w + 1) / 2;
    const std::size_t ch = (h + 1) / 2;
    planes_.resize(w * h + 2 * cw * ch);
    std::uint8_t* luma = planes_.data();
    std::uint8_t* cb = luma + w * h;
    std::uint8_t* cr = cb + cw * ch;
    for (std::size_t i = 0; i < w * h; ++i) luma[i] = lumaOf(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    for (std::size_t cy = 0; cy < ch; ++cy) {
        for (std::size_t cx = 0; cx < cw; ++cx) {
            int r = 0, g = 0, b = 0, n = 0;
            for (std::size_t y = cy * 2; y < std::min(cy * 2 + 2, h); ++y) {
                for (std::size_t x = cx * 2; x < std::min(cx * 2 + 2, w); ++x) {
                    const std::uint8_t* p = rgb + (y * w + x) * 3;
                    r += p[0];
                    g += p[1];
                    b += p[2];
                    ++n;
                }
            }
            // Adding n / 2 rounds to nearest. `n` is 4 inside, 2 or 1 at odd edges, and never 0,
            // since every block starts inside the frame.
            r = (r + n / 2) / n;
            g = (g + n / 2) / n;
            b = (b + n / 2) / n;
            cb[cy * cw + cx] = blueDifferenceOf(r, g, b);
            cr[cy * cw + cx] = redDifferenceOf(r, g, b);
        }
    }
}

}  // namespace render
