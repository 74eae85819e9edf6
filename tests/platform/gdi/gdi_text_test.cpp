// Text through a surface's device context: opaque cells in the built-in 8 x 16 font, extents
// that size a caption exactly, clipping at the surface's edges, and device capabilities.
#include "tests/platform/display_fixture.h"
#include "platform/portable/gdi/color.h"
#include "platform/portable/gdi/font8x16.h"

#include <string>

namespace display_test {
namespace {

class GdiTextTest : public DisplayFixture {};

// Red is the low byte of a COLORREF, so this is red 255, green 160, blue 0. It appears as
// 0x00FFA000 in Xrgb8888 and as 0xFD00 in Rgb565.
constexpr COLORREF orange = 0x0000A0FF;

TEST_F(GdiTextTest, TextCellsShowTheGlyphInTextColourOnTheBackground) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(24, 16, PixelLayout::Xrgb8888);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, orange);
    ASSERT_TRUE(TextOutA(dc, 0, 0, "HA!", 3));
    // The context must go back before pixels are read, because readPixel locks the surface and a
    // lock is refused while a context is out.
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);

    const char text[] = "HA!";
    for (int i = 0; i < 3; ++i) {
        // The glyph table begins at font8x16First, so that value is subtracted from the character
        // to get its index; each glyph is 16 bytes, one for each row.
        const unsigned char* glyph = portable::font8x16Glyphs[text[i] - portable::font8x16First];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                // The highest bit is the leftmost pixel: x = 0 tests bit 7 and x = 7 tests bit 0.
                const bool on = (glyph[y] >> (7 - x)) & 1;
                ASSERT_EQ(readPixel(s, i * 8 + x, y), on ? 0x00FFA000u : 0x000000FFu)
                    << text[i] << " " << x << "," << y;
            }
    }
}

TEST_F(GdiTextTest, TransparentBackgroundLeavesTheCellAlone) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(8, 16, PixelLayout::Rgb565);
    // A fill that is neither white nor black, so a background painted by mistake would be counted
    // as neither of the two values below.
    fillPixels(s, [](int, int) { return DWORD{0x1111}; });
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    // SetBkMode returns the mode it replaces, which shows that a new context starts out opaque.
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    SetTextColor(dc, RGB(255, 255, 255));
    ASSERT_TRUE(TextOutA(dc, 0, 0, "I", 1));
    s->ReleaseDC(dc);
    int white = 0, untouched = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const DWORD v = readPixel(s, x, y);
            white += v == 0xFFFF;
            untouched += v == 0x1111;
        }
    EXPECT_GT(white, 0);
    // The cell has 8 x 16 = 128 pixels, so this sum leaves no room for a third colour. The check
    // before it makes sure that something was drawn at all.
    EXPECT_EQ(white + untouched, 128);
}

TEST_F(GdiTextTest, ExtentSizesASurfaceThatTheTextFillsExactly) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(screen, "MORVEN 9", 8, &size));
    // Eight characters of 8 pixels each. The size is measured on the screen's context and then
    // used for a surface, so both must use the same font.
    EXPECT_EQ(size.cx, 64);
    EXPECT_EQ(size.cy, 16);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

    LPDIRECTDRAWSURFACE7 s = makeSurface(size.cx, size.cy, PixelLayout::Rgb565);
    // This fill is neither of the two values allowed below, so one pixel left uncovered by the
    // text fails the test.
    fillPixels(s, [](int, int) { return DWORD{0xAAAA}; });
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    SetBkColor(dc, 0);
    SetTextColor(dc, orange);
    ASSERT_TRUE(TextOutA(dc, 0, 0, "MORVEN 9", 8));
    s->ReleaseDC(dc);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const DWORD v = readPixel(s, x, y);
            // In Rgb565 the orange is 31 << 11 plus 40 << 5, from 255 >> 3 and 160 >> 2, which
            // gives 0xFD00.
            ASSERT_TRUE(v == 0 || v == 0xFD00) << x << "," << y << " " << v;
        }
}

TEST_F(GdiTextTest, TextIsClippedAtEveryEdge) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(20, 10, PixelLayout::Rgb888);
    fillPixels(s, [](int, int) { return DWORD{0x123456}; });
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    SetBkColor(dc, RGB(0, 0, 0));
    struct Place {
        int x, y;
    };
    // The text is 24 x 16 pixels. The first place covers x up to 18 and y up to 8, the second
    // starts at (15, 3), the fourth reaches only row 9 and the last only row 0. The third and
    // fifth miss the surface entirely.
    const Place places[] = {{-5, -7}, {15, 3}, {-100, 0}, {0, 9}, {1000, 1000}, {-3, -15}};
    // TextOutA reports success even where nothing of the text is visible.
    for (const Place& p : places) EXPECT_TRUE(TextOutA(dc, p.x, p.y, "XYZ", 3));
    s->ReleaseDC(dc);
    // Black where the cells reached (text and background are both black), untouched at (19, 1)
    // and (19, 2), which no cell covers.
    EXPECT_EQ(readPixel(s, 0, 0), 0u);
    EXPECT_EQ(readPixel(s, 14, 4), 0u);
    EXPECT_EQ(readPixel(s, 19, 9), 0u);
    EXPECT_EQ(readPixel(s, 19, 1), 0x123456u);
    EXPECT_EQ(readPixel(s, 19, 2), 0x123456u);
}

TEST_F(GdiTextTest, CharactersTheFontLacksDrawABox) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(8, 16, PixelLayout::Xrgb8888);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    SetBkColor(dc, 0);
    SetTextColor(dc, RGB(255, 255, 255));
    ASSERT_TRUE(TextOutA(dc, 0, 0, "\x01", 1));
    s->ReleaseDC(dc);
    // The outline of the box is lit here, while (3, 5) inside it keeps the background.
    EXPECT_EQ(readPixel(s, 1, 2), 0x00FFFFFFu);
    EXPECT_EQ(readPixel(s, 3, 5), 0u);
}

TEST_F(GdiTextTest, DeviceContextIsOneAtATimeAndLocksWait) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(8, 8, PixelLayout::Rgb565);
    HDC dc = nullptr, second = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(s->GetDC(&second), DDERR_DCALREADYCREATED);
    DDSURFACEDESC2 d = blankDesc();
    // DDLOCK_WAIT makes no difference here: while the context is out, the lock is refused at once.
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
    // The first release ended the context, so a second one finds none to give back.
    EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);
    EXPECT_FALSE(TextOutA(dc, 0, 0, "A", 1));  // a released context is dead
}

TEST_F(GdiTextTest, FontSelectionAcceptsTheBuiltInFontOnly) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(8, 8, PixelLayout::Rgb565);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    HGDIOBJ font = GetStockObject(SYSTEM_FONT);
    ASSERT_NE(font, nullptr);
    // SelectObject returns the object it replaces; getting the same font back shows that it was
    // already selected.
    EXPECT_EQ(SelectObject(dc, font), font);
    // A null object is refused, and the null result reports that failure.
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    s->ReleaseDC(dc);
}

// Every printable character in every pixel size, opaque and transparent, at a column that is
// not a multiple of the cell width, with the last cell cut by the right edge: each pixel is the
// text colour where the font's bit is set, else the background (opaque) or what was there.
TEST_F(GdiTextTest, GlyphPixelsMatchTheFontInEveryLayoutAndBackgroundMode) {
    // One layout for each pixel size, from 1 to 4 bytes.
    const PixelLayout layouts[] = {PixelLayout::Palette8, PixelLayout::Rgb565, PixelLayout::Rgb888,
                                   PixelLayout::Xrgb8888};
    const COLORREF text = RGB(250, 20, 140), back = RGB(10, 200, 60);
    // Small enough to fit in 8 bits, so the same value can be stored and compared in each of the
    // layouts.
    const DWORD fill = 0x5A;
    std::string line;
    // The line holds the characters in font order, so the number of a cell is also the index of
    // its glyph, which the check below relies on.
    for (int c = portable::font8x16First; c <= portable::font8x16Last; ++c) line += static_cast<char>(c);
    // Five columns short of the full text, so the last cell shows only three. With 10 characters
    // the width would be 3 + 80 - 5 = 78, and the last cell would start at 75.
    const int x0 = 3, width = x0 + 8 * static_cast<int>(line.size()) - 5;
    for (PixelLayout layout : layouts)
        for (bool opaque : {true, false}) {
            SCOPED_TRACE(testing::Message() << "layout " << static_cast<int>(layout) << " opaque " << opaque);
            LPDIRECTDRAWSURFACE7 s = makeSurface(width, 17, layout);
            fillPixels(s, [&](int, int) { return fill; });
            HDC dc = nullptr;
            ASSERT_EQ(s->GetDC(&dc), DD_OK);
            SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
            SetBkColor(dc, back);
            SetTextColor(dc, text);
            ASSERT_TRUE(TextOutA(dc, x0, 1, line.c_str(), static_cast<int>(line.size())));
            ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
            const DWORD on = portable::nativeFromColorref(layout, text);
            // In transparent mode the clear bits must leave the fill as it was, so the background
            // colour set above has to be ignored.
            const DWORD off = opaque ? portable::nativeFromColorref(layout, back) : fill;
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < width; ++x) {
                    DWORD expected = fill;
                    // Row 0 and columns 0 to 2 lie outside the text and keep the fill even in
                    // opaque mode.
                    if (y >= 1 && x >= x0) {
                        const int i = (x - x0) / 8;
                        const unsigned bits = portable::font8x16Glyphs[i][y - 1];
                        expected = (bits >> (7 - (x - x0) % 8)) & 1 ? on : off;
                    }
                    ASSERT_EQ(readPixel(s, x, y), expected) << x << "," << y;
                }
        }
}

TEST_F(GdiTextTest, DeviceCapsDescribeTheScreenAndSurfaces) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL), 32);
    ReleaseDC(nullptr, screen);

    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
    // A context is fetched again after the mode change. Though asked for through a window, it
    // describes the display, now 800 pixels wide and 16 bits deep.
    screen = GetDC(fakeWindow());
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    ReleaseDC(fakeWindow(), screen);

    LPDIRECTDRAWSURFACE7 s = makeSurface(30, 20, PixelLayout::Palette8);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 30);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 20);
    // A surface's context answers for the surface: 8 bits here, while the display runs at 16.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    s->ReleaseDC(dc);
}

}  // namespace
}  // namespace display_test
