// Quantisation table entries for the fast inverse DCT: the Arai-Agui-Nakajima scale factors
// folded into the table.
#pragma once

#include <cstdint>

// round(16384 x f(u) x f(v)) for natural index z = 8u + v, f(0) = 1, f(i) = sqrt(2) cos(i pi / 16).
std::int32_t aanScaleFactor(int naturalIndex);

// The stored entry: (value x scale + 2048) >> 12, kept to 16 bits.
std::int16_t scaledQuantEntry(std::uint32_t value, int naturalIndex);
