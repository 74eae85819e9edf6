/*
 * Turns one row of 32-bit canvas pixels into surface pixels, picking the loop by depth once per
 * row. One path computes values with fixed shifts, the other ORs two table entries, and both share
 * the small store helpers. The caller must supply count * depth / 8 writable bytes.
 */
#include "present/pixel_rows.h"

#include <cstring>

#include "shared/pixel_converter.h"

namespace {

void store16(std::uint8_t* out, std::uint32_t v) {
    const auto half = static_cast<std::uint16_t>(v);
    std::memcpy(out, &half, sizeof(half));
}

void store24(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
}

// Drops low bits without rounding: 0x00FF8040 gives 31, 32 and 8, packed as 0xFC08.
std::uint32_t pack565(std::uint32_t p) {
    const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

}  // namespace

void convertRowStandard(const std::uint32_t* in, int count, std::uint8_t* out, int depth) {
    // Must come before the cast to size_t, which would turn a negative count into a huge length.
    if (count <= 0) return;
    switch (depth) {
        case 32:
            std::memcpy(out, in, static_cast<std::size_t>(count) * 4);
            return;
        case 16:
            for (int i = 0; i < count; ++i) store16(out + 2 * i, pack565(in[i]));
            return;
        case 24:
            for (int i = 0; i < count; ++i) store24(out + 3 * i, in[i]);
            return;
        default:
            return;
    }
}

void convertRowLookup(const std::uint32_t* in, int count, std::uint8_t* out, int depth,
                      const PixelConverter& converter) {
    if (count <= 0) return;
    const std::uint32_t* red = &converter.redTable[0];
    const std::uint32_t* greenBlue = &converter.greenBlueTable[0];
    switch (depth) {
        case 32:
            for (int i = 0; i < count; ++i) {
                // Green and blue share one 16-bit index, so a pixel costs two lookups; the input's
                // top byte is masked out.
                const std::uint32_t v = red[(in[i] >> 16) & 0xFF] | greenBlue[in[i] & 0xFFFF];
                std::memcpy(out + 4 * i, &v, sizeof(v));
            }
            return;
        case 16:
            for (int i = 0; i < count; ++i) store16(out + 2 * i, red[(in[i] >> 16) & 0xFF] | greenBlue[in[i] & 0xFFFF]);
            return;
        case 24:
            for (int i = 0; i < count; ++i) store24(out + 3 * i, red[(in[i] >> 16) & 0xFF] | greenBlue[in[i] & 0xFFFF]);
            return;
        default:
            return;
    }
}
