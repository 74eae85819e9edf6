/*
 * Turns 64 dequantised coefficients into 64 samples in two passes over the same block. The row
 * pass writes its results back into block with a factor of 4 kept as extra precision; the column
 * pass reads them from there, removes the scale, adds 128 and limits to a byte, so the passes
 * cannot be swapped. Both share one butterfly and skip it where only the first input is non-zero,
 * with the value the full arithmetic would give.
 */
#include "jpeg/accurate_idct.h"

namespace {

// The butterfly's outputs before their final rounding shift, in natural order 0..7. The sums are
// taken in 64 bits; wrapping them to 32 bits gives the results of 32-bit arithmetic.
void butterfly(const std::int64_t x[8], std::int32_t out[8]) {
    // Sharing z1 yields both rotated even terms from three multiplications instead of four. The
    // constants are scaled by 8192, so x[0] and x[4] are scaled to match.
    std::int64_t z1 = (x[2] + x[6]) * 4433;
    const std::int64_t t2 = z1 - x[6] * 15137;
    const std::int64_t t3 = z1 + x[2] * 6270;
    const std::int64_t t0 = (x[0] + x[4]) * 8192;
    const std::int64_t t1 = (x[0] - x[4]) * 8192;
    const std::int64_t t10 = t0 + t3;
    const std::int64_t t13 = t0 - t3;
    const std::int64_t t11 = t1 + t2;
    const std::int64_t t12 = t1 - t2;

    z1 = x[7] + x[1];
    std::int64_t z2 = x[5] + x[3];
    std::int64_t z3 = x[7] + x[3];
    std::int64_t z4 = x[5] + x[1];
    const std::int64_t z5 = (z3 + z4) * 9633;
    std::int64_t a0 = x[7] * 2446;
    std::int64_t a1 = x[5] * 16819;
    std::int64_t a2 = x[3] * 25172;
    std::int64_t a3 = x[1] * 12299;
    z1 *= -7373;
    z2 *= -20995;
    z3 = z3 * -16069 + z5;
    z4 = z4 * -3196 + z5;
    a0 += z1 + z3;
    a1 += z2 + z4;
    a2 += z2 + z3;
    a3 += z1 + z4;

    auto wrap32 = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    out[0] = wrap32(t10 + a3);
    out[7] = wrap32(t10 - a3);
    out[1] = wrap32(t11 + a2);
    out[6] = wrap32(t11 - a2);
    out[2] = wrap32(t12 + a1);
    out[5] = wrap32(t12 - a1);
    out[3] = wrap32(t13 + a0);
    out[4] = wrap32(t13 - a0);
}

inline std::int16_t to16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}

inline std::int32_t shiftRounded(std::int32_t v, std::int32_t half, int shift) {
    // The half is added as unsigned so that an overflow wraps instead of being undefined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(half)) >> shift;
}

inline std::uint8_t limitSigned16(std::int32_t v) {
    const std::int16_t s = to16(v);
    return static_cast<std::uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
}

}  // namespace

std::uint8_t accurateDcOnlySample(std::int16_t dc) {
    return limitSigned16(((to16(dc * 4) + 16) >> 5) + 128);
}

void accurateInverseDct(std::int16_t* block, std::uint8_t* samples) {
    std::int64_t x[8];
    std::int32_t out[8];
    for (int row = 0; row < 8; ++row) {
        std::int16_t* r = block + row * 8;
        if ((r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]) == 0) {
            // Equals (r[0] * 8192 + 1024) >> 11, the result of the full row pass.
            const std::int16_t dc = to16(r[0] * 4);
            for (int i = 0; i < 8; ++i) {
                r[i] = dc;
            }
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            x[i] = r[i];
        }
        butterfly(x, out);
        for (int i = 0; i < 8; ++i) {
            r[i] = to16(shiftRounded(out[i], 1024, 11));
        }
    }
    for (int column = 0; column < 8; ++column) {
        const std::int16_t* c = block + column;
        if ((c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0) {
            // With a DC of 100 the row pass leaves 400, and (400 + 16) >> 5 = 13 gives 141.
            const std::uint8_t sample = limitSigned16(((c[0] + 16) >> 5) + 128);
            for (int i = 0; i < 8; ++i) {
                samples[i * 8 + column] = sample;
            }
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            x[i] = c[i * 8];
        }
        butterfly(x, out);
        for (int i = 0; i < 8; ++i) {
            // The 18 bits are 13 from the constants, 2 from the row pass and 3 for the
            // two-dimensional transform's factor of 8.
            const std::int32_t v = shiftRounded(out[i], 131072, 18) + 128;
            std::uint8_t sample;
            // v lies between -8064 and 8319, so bits 8 to 15 are all clear just for 0 to 255: -1
            // has them set and becomes 0, 300 becomes 255.
            if ((v & 0xFF00) == 0) {
                sample = static_cast<std::uint8_t>(v);
            } else {
                sample = to16(v) < 0 ? 0 : 255;
            }
            samples[i * 8 + column] = sample;
        }
    }
}
