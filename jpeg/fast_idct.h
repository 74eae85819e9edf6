// The fast inverse DCT (Arai-Agui-Nakajima factorisation) in 16-bit two's-complement arithmetic:
// every sum wraps modulo 2^16, products keep the high half of (x * 4) * K, and the output is
// (y >> 5) + 128 saturated to 16 bits, then limited to 0-255 (no rounding term).
#pragma once

#include <cstdint>

// The constants of the factorisation in 16-bit fixed point (x 16384, applied to x * 4), shared by
// the single-block forms and the two-block form on 256-bit lanes.
namespace fast_idct_constants {
inline constexpr std::int16_t k1 = 23170;  // sqrt(2)
inline constexpr std::int16_t k2 = -12540;
inline constexpr std::int16_t k3 = 30273;
inline constexpr std::int16_t k4 = -30353;
}  // namespace fast_idct_constants

// coefficients: 64 values in natural order; scaledQuant: the component's scaled quantisation
// table in natural order; rows: eight output row addresses of 8 samples each.
void fastInverseDct(const std::int16_t* coefficients, const std::int16_t* scaledQuant, std::uint8_t* const rows[8]);

// The same transform in plain integer code; gives the results of fastInverseDct bit for bit.
void fastInverseDctScalar(const std::int16_t* coefficients, const std::int16_t* scaledQuant, std::uint8_t* const rows[8]);

// Whether fastInverseDct runs on packed 16-bit lanes in this build.
bool fastInverseDctUsesSimd();

// The sample every position of a block takes when its only non-zero coefficient is the DC:
// both passes pass the dequantised DC through unchanged.
std::uint8_t fastDcOnlySample(std::int16_t dc, std::int16_t scaledQuant);
