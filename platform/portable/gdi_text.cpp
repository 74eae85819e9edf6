// TextOutA and GetTextExtentPoint32A in the built-in 8 x 16 font.
#include <cstddef>

#include "font8x16.h"
#include "gdi.h"
#include "gdi_device_context.h"

namespace {

using portable::font8x16Height;
using portable::font8x16Width;

// A cell for characters the font lacks: an empty box outline.
constexpr unsigned char missingGlyph[font8x16Height] = {0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42,
                                                        0x42, 0x42, 0x42, 0x7E, 0x00, 0x00, 0x00, 0x00};

// Both ends of the font's range are checked before the subtraction, which keeps the index within
// the table.
const unsigned char* glyphOf(unsigned char c) {
    if (c < portable::font8x16First || c > portable::font8x16Last) return missingGlyph;
    return portable::font8x16Glyphs[c - portable::font8x16First];
}

// Both colours are already native values of the target's layout, so the pixel loop stores them
// without converting.
struct TextPaint {
    DWORD foreground;
    DWORD background;
    bool opaque;
};

// Draws columns [x0, x1) and rows [y0, y1) of one glyph whose cell starts at (cellX, cellY).
template <int Bytes>
void drawGlyph(const portable::PixelTarget& t, const unsigned char* glyph, int cellX, int cellY, int x0,
               int x1, int y0, int y1, const TextPaint& paint) {
    // There are no bounds checks in these loops: the caller must have clipped the ranges to both
    // the target and the cell.
    for (int y = y0; y < y1; ++y) {
        const unsigned bits = glyph[y - cellY];
        std::uint8_t* p = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x0 * Bytes;
        for (int x = x0; x < x1; ++x, p += Bytes) {
            // Bit 7 is the leftmost column. A cell at -3 clipped to x0 = 0 starts at bit 4, its
            // fourth column.
            const bool on = (bits >> (7 - (x - cellX))) & 1u;
            if (on) {
                portable::writeNative(p, Bytes, paint.foreground);
            } else if (paint.opaque) {
                portable::writeNative(p, Bytes, paint.background);
            }
        }
    }
}

template <int Bytes>
void drawText(const portable::PixelTarget& t, int x, int y, const unsigned char* text, int length,
              const TextPaint& paint) {
    const int y0 = y < 0 ? 0 : y;
    const int y1 = y + font8x16Height > t.height ? t.height : y + font8x16Height;
    // Text wholly above or below the target leaves no rows: y = -16 gives y0 = 0 and y1 = 0.
    if (y0 >= y1) return;
    for (int i = 0; i < length; ++i) {
        // Worked out in 64 bits, since a long text's offset can pass the range of int.
        const long long cellX = static_cast<long long>(x) + static_cast<long long>(i) * font8x16Width;
        if (cellX >= t.width) break;
        // Cells left of the target are skipped, not the end of the text, as later ones may show:
        // from x = -20 the cells at -20 and -12 are passed over, and the one at -4 draws its last
        // four columns.
        if (cellX + font8x16Width <= 0) continue;
        const int cx = static_cast<int>(cellX);
        const int x0 = cx < 0 ? 0 : cx;
        const int x1 = cx + font8x16Width > t.width ? t.width : cx + font8x16Width;
        drawGlyph<Bytes>(t, glyphOf(text[i]), cx, y, x0, x1, y0, y1, paint);
    }
}

}  // namespace

// Zero length succeeds and draws nothing, even with null text; text clipped away entirely also
// returns TRUE.
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    HDC__* context = portable::liveDC(dc);
    if (!context || length < 0 || (length > 0 && !text)) return FALSE;
    const portable::PixelTarget& t = context->target;
    if (!t.pixels) return FALSE;  // the screen's context has no pixels to draw on
    const TextPaint paint{portable::nativeFromColorref(t.layout, context->text),
                          portable::nativeFromColorref(t.layout, context->background),
                          context->backgroundMode == OPAQUE};
    // Read as unsigned so that characters from 0x80 up compare as 128 to 255, not as negative
    // values where char is signed.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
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

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    // The screen's context is accepted here, because measuring needs no pixels.
    if (!portable::liveDC(dc) || !size || length < 0 || (length > 0 && !text)) return FALSE;
    if (length > 0x7FFFFFFF / font8x16Width) return FALSE;  // wider than any extent can say
    // The longest accepted length, 268435455, gives 2147483640. Empty text has width 0 but still
    // the full height.
    size->cx = length * font8x16Width;
    size->cy = font8x16Height;
    return TRUE;
}
