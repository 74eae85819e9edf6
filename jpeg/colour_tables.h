// YCbCr to RGB conversion through four tables of the JFIF coefficients in 16-bit fixed point
// (1.402, 1.772, 0.71414 and 0.34414).
#pragma once

#include <cstdint>

// The conversion's weights in 16-bit fixed point (x 65536), and the half that rounds the shift.
namespace colour_weights {
inline constexpr std::int32_t crToRed = 91882;     // 1.402
inline constexpr std::int32_t cbToBlue = 116130;   // 1.772
inline constexpr std::int32_t crToGreen = -46802;  // -0.71414
inline constexpr std::int32_t cbToGreen = -22554;  // -0.34414
inline constexpr std::int32_t half = 32768;
}  // namespace colour_weights

// Indexed by the chroma sample i; the comments give each entry in the weights above.
struct ColourTables {
    std::int32_t crToRed[256];    // (91882 (i - 128) + 32768) >> 16
    std::int32_t cbToBlue[256];   // (116130 (i - 128) + 32768) >> 16
    std::int32_t crToGreen[256];  // -46802 (i - 128)
    std::int32_t cbToGreen[256];  // -22554 (i - 128) + 32768
};

void buildColourTables(ColourTables& tables);

inline std::uint8_t limitToByte(std::int32_t v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Writes R, G, B of one pixel into out[0..2]; out[3] is left alone.
inline void convertYCbCrPixel(const ColourTables& t, int y, int cb, int cr, std::uint8_t* out) {
    out[0] = limitToByte(y + t.crToRed[cr]);
    out[1] = limitToByte(y + ((t.cbToGreen[cb] + t.crToGreen[cr]) >> 16));
    out[2] = limitToByte(y + t.cbToBlue[cb]);
}
