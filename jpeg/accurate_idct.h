// The accurate inverse DCT (Loeffler-Ligtenberg-Moschytz factorisation, 13-bit fixed-point
// constants, rows first and then columns, 32-bit arithmetic).
#pragma once

#include <cstdint>

// block: 64 dequantised coefficients in natural order, overwritten by the row pass;
// samples: 64 output samples, rows of 8.
void accurateInverseDct(std::int16_t* block, std::uint8_t* samples);
