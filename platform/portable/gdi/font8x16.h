// The layer's one built-in font: fixed 8 x 16 cells for the printable ASCII characters.
#pragma once

namespace portable {

constexpr int font8x16Width = 8;
constexpr int font8x16Height = 16;
constexpr int font8x16First = 0x20;  // ' '
constexpr int font8x16Last = 0x7E;   // '~'
constexpr int font8x16GlyphCount = font8x16Last - font8x16First + 1;

// Row bitmaps of each glyph, top row first; bit 7 of a row is its leftmost pixel.
extern const unsigned char font8x16Glyphs[font8x16GlyphCount][font8x16Height];

}  // namespace portable
