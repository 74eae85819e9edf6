// The accurate inverse DCT (Loeffler-Ligtenberg-Moschytz factorisation, 13-bit fixed-point
// constants, rows first and then columns, 32-bit arithmetic).
#pragma once

#include <cstdint>

// block: 64 dequantised coefficients in natural order, overwritten by the row pass;
// samples: 64 output samples, rows of 8.
void accurateInverseDct(std::int16_t* block, std::uint8_t* samples);

// The sample every position of a block takes when its only non-zero coefficient is the DC:
// ((dc x 4 kept to 16 bits) + 16) >> 5, + 128, limited as a signed 16-bit value.
std::uint8_t accurateDcOnlySample(std::int16_t dc);
