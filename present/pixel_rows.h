// Conversion of one row of canvas pixels (0x00RRGGBB) into a surface row of 16, 24 or 32 bits.
#pragma once

#include <cstdint>

class PixelConverter;

// The layouts that need no tables: 32 bits copied as they are, 16 bits packed 5-6-5, 24 bits
// stored as the bytes blue, green, red. Any other depth writes nothing.
void convertRowStandard(const std::uint32_t* in, int count, std::uint8_t* out, int depth);
// Every other layout, through the converter's tables: the value is stored as 32 bits, its low
// 16 bits, or its three low bytes lowest first. Any other depth writes nothing.
void convertRowLookup(const std::uint32_t* in, int count, std::uint8_t* out, int depth,
                      const PixelConverter& converter);
