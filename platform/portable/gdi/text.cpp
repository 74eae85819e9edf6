// TextOutA and GetTextExtentPoint32A in the built-in 8 x 16 font.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/portable/gdi/device_context.h"
#include "platform/portable/gdi/font8x16.h"
#include "platform/portable/gdi/gdi.h"

namespace {

using portable::font8x16Height;
using portable::font8x16Width;

// A cell for characters the font lacks: an empty box outline.
constexpr unsigned char missingGlyph[font8x16Height] = {0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42,
                                                        0x42, 0x42, 0x42, 0x7E, 0x00, 0x00, 0x00, 0x00};

// The range test keeps the table index valid. The parameter is unsigned, so bytes from 0x80 up
// compare as large values and get the box. Control characters get it too: a newline draws a box
// and does not start a new line.
const unsigned char* glyphOf(unsigned char c) {
    if (c < portable::font8x16First || c > portable::font8x16Last) return missingGlyph;
    return portable::font8x16Glyphs[c - portable::font8x16First];
}

// Colours already converted to the target's native values, once per TextOutA call, so the pixel
// loops need no palette search or channel packing. The background value goes unused when opaque is
// false.
struct TextPaint {
    DWORD foreground;
    DWORD background;
    bool opaque;
};

// Draws columns [x0, x1) and rows [y0, y1) of one glyph whose cell starts at (cellX, cellY).
template <int Bytes>
void drawGlyph(const portable::PixelTarget& t, const unsigned char* glyph, int cellX, int cellY, int x0,
               int x1, int y0, int y1, const TextPaint& paint) {
    // The caller has clipped the ranges to both the cell and the target, so nothing is checked
    // here. For a cell starting at row -5, y0 is 0 and drawing begins with glyph row 5.
    for (int y = y0; y < y1; ++y) {
        const unsigned bits = glyph[y - cellY];
        std::uint8_t* p = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x0 * Bytes;
        for (int x = x0; x < x1; ++x, p += Bytes) {
            // Bit 7 is the cell's left column. With cellX = -3 and x = 0 the shift is 4, which
            // picks the fourth column, the first one visible.
            const bool on = (bits >> (7 - (x - cellX))) & 1u;
            if (on) {
                portable::writeNative(p, Bytes, paint.foreground);
            } else if (paint.opaque) {
                portable::writeNative(p, Bytes, paint.background);
            }
        }
    }
}

// Glyph row bits (leftmost pixel in the high bit) spread to one byte each, leftmost pixel in the
// lowest byte: 0xFF where the font's pixel is set. Whole cell rows are then drawn as masks.
constexpr std::array<std::uint64_t, 256> makeRowMasks() {
    std::array<std::uint64_t, 256> masks{};
    // For example, bits 0x81 gives 0xFF000000000000FF: the leftmost pixel fills the lowest byte
    // and the rightmost the highest.
    for (unsigned bits = 0; bits < 256; ++bits)
        for (int i = 0; i < 8; ++i)
            if ((bits >> (7 - i)) & 1u) masks[bits] |= std::uint64_t{0xFF} << (8 * i);
    return masks;
}
constexpr std::array<std::uint64_t, 256> rowMasks = makeRowMasks();

std::uint64_t selectBits(std::uint64_t mask, std::uint64_t on, std::uint64_t off) {
    return (on & mask) | (off & ~mask);
}

// A glyph whose whole 8-pixel width lies inside the target, rows [y0, y1), for 1-, 2- and
// 4-byte pixels: each row is one or a few masked stores instead of eight pixel writes.
// Transparent text keeps what is there by selecting it where the font's pixel is clear.
template <int Bytes>
bool drawWholeGlyph(const portable::PixelTarget& t, const unsigned char* glyph, int cellX, int cellY, int y0,
                    int y1, const TextPaint& paint) {
    // The masks match memory order only where the lowest byte comes first, and they are not spread
    // to 3-byte pixels. False means nothing was drawn, so drawText falls back to drawGlyph.
    if constexpr (std::endian::native != std::endian::little || Bytes == 3) {
        return false;
    } else {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* p = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + cellX * Bytes;
            const std::uint64_t mask = rowMasks[glyph[y - cellY]];
            if constexpr (Bytes == 1) {
                // The multiplication copies one palette index into all eight bytes: 0x1F becomes
                // 0x1F1F1F1F1F1F1F1F.
                const std::uint64_t on = 0x0101010101010101ull * (paint.foreground & 0xFF);
                std::uint64_t off = 0x0101010101010101ull * (paint.background & 0xFF);
                // memcpy allows any alignment of p. Load and store both cover all eight pixels,
                // which is why a clipped cell must not come here.
                if (!paint.opaque) std::memcpy(&off, p, sizeof off);
                const std::uint64_t row = selectBits(mask, on, off);
                std::memcpy(p, &row, sizeof row);
            } else {
#if defined(__SSE2__)
                const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(mask));
                // Pairing each mask byte with itself widens it to 16 bits, so 0xFF becomes 0xFFFF
                // and one register masks eight 2-byte pixels.
                const __m128i words = _mm_unpacklo_epi8(bytes, bytes);
                if constexpr (Bytes == 2) {
                    const __m128i on = _mm_set1_epi16(static_cast<short>(paint.foreground));
                    const __m128i bg = _mm_set1_epi16(static_cast<short>(paint.background));
                    const __m128i off = paint.opaque ? bg : _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    const __m128i row = _mm_or_si128(_mm_and_si128(words, on), _mm_andnot_si128(words, off));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), row);
                } else {
                    const __m128i on = _mm_set1_epi32(static_cast<int>(paint.foreground));
                    const __m128i bg = _mm_set1_epi32(static_cast<int>(paint.background));
                    // A second doubling gives 32-bit masks: the low half serves pixels 0 to 3, the
                    // high half pixels 4 to 7, 16 bytes further on.
                    const __m128i masks[2] = {_mm_unpacklo_epi16(words, words), _mm_unpackhi_epi16(words, words)};
                    for (int half = 0; half < 2; ++half) {
                        auto* at = reinterpret_cast<__m128i*>(p + 16 * half);
                        const __m128i off = paint.opaque ? bg : _mm_loadu_si128(at);
                        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(masks[half], on),
                                                          _mm_andnot_si128(masks[half], off)));
                    }
                }
#else
                // Reached on the first row before any store, so drawGlyph still draws the complete
                // glyph.
                return false;
#endif
            }
        }
        return true;
    }
}

// Rows are clipped once for the whole string, columns per character. At y = 470 on a target 480
// high, rows 470 to 479 are drawn, the top ten of each glyph.
template <int Bytes>
void drawText(const portable::PixelTarget& t, int x, int y, const unsigned char* text, int length,
              const TextPaint& paint) {
    const int y0 = y < 0 ? 0 : y;
    const int y1 = y + font8x16Height > t.height ? t.height : y + font8x16Height;
    if (y0 >= y1) return;
    for (int i = 0; i < length; ++i) {
        // Computed in 64 bits because a long string can run past the int range. The two tests
        // below leave values between -7 and t.width - 1, so the cast to int loses nothing.
        const long long cellX = static_cast<long long>(x) + static_cast<long long>(i) * font8x16Width;
        if (cellX >= t.width) break;
        // Cells run left to right, so one left of the target is skipped while one past the right
        // edge ends the loop. With x = -20, the cells at -20 and -12 are skipped and the one at -4
        // shows its last four columns.
        if (cellX + font8x16Width <= 0) continue;
        const int cx = static_cast<int>(cellX);
        const int x0 = cx < 0 ? 0 : cx;
        const int x1 = cx + font8x16Width > t.width ? t.width : cx + font8x16Width;
        const unsigned char* glyph = glyphOf(text[i]);
        if (x1 - x0 == font8x16Width && drawWholeGlyph<Bytes>(t, glyph, cx, y, y0, y1, paint)) continue;
        drawGlyph<Bytes>(t, glyph, cx, y, x0, x1, y0, y1, paint);
    }
}

}  // namespace

// The length alone bounds the text, so no terminating zero is needed, and null text is accepted
// with length 0. Text entirely outside the target still returns TRUE.
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    HDC__* context = portable::liveDC(dc);
    if (!context || length < 0 || (length > 0 && !text)) return FALSE;
    const portable::PixelTarget& t = context->target;
    if (!t.pixels) return FALSE;  // the screen's context has no pixels to draw on
    const TextPaint paint{portable::nativeFromColorref(t.layout, context->text),
                          portable::nativeFromColorref(t.layout, context->background),
                          context->backgroundMode == OPAQUE};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The pixel size becomes a template argument, so the drawing loops are compiled separately for
    // each size.
    switch (portable::bytesPerPixel(t.layout)) {
        case 1:
            drawText<1>(t, x, y, bytes, length, paint);
            break;
        case 2:
            drawText<2>(t, x, y, bytes, length, paint);
            break;
        case 3:
            drawText<3>(t, x, y, bytes, length, paint);
            break;
        default:
            drawText<4>(t, x, y, bytes, length, paint);
            break;
    }
    return TRUE;
}

// Needs a live context but no pixels, so the screen's context works too. The context's font and
// colours play no part in the result.
BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    if (!portable::liveDC(dc) || !size || length < 0 || (length > 0 && !text)) return FALSE;
    // The limit is 268435455 characters, giving a width of 2147483640; one more would overflow
    // int.
    if (length > 0x7FFFFFFF / font8x16Width) return FALSE;  // wider than any extent can say
    size->cx = length * font8x16Width;
    size->cy = font8x16Height;
    return TRUE;
}
