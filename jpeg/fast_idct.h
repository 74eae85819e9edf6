// The fast inverse DCT (Arai-Agui-Nakajima factorisation) in 16-bit two's-complement arithmetic:
// every sum wraps modulo 2^16, products keep the high half of (x * 4) * K, and the output is
// (y >> 5) + 128 saturated to 16 bits, then limited to 0-255 (no rounding term).
#pragma once

#include <cstdint>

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
