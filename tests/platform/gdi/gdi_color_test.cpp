// Colour matching through GetPixel and SetPixel: the native value each layout stores for a
// colour, the colour read back, and the draw-and-read-back match of a caption's key colour.
#include "tests/platform/display_fixture.h"

namespace display_test {
namespace {

class GdiColorTest : public DisplayFixture {};

struct ColorCase {
    PixelLayout layout;
    COLORREF color;
    DWORD native;       // what SetPixel stores
    COLORREF readBack;  // what GetPixel then reports
};

// Orange (red 255, green 160, blue 0), black, white and a mid colour. Five-bit channels read
// back widened (v << 3 | v >> 2); the fixed 3-3-2 palette takes green 160 to its nearest level, 146.
const ColorCase colorCases[] = {
    {PixelLayout::Rgb565, 0x0000A0FF, 0xFD00, 0x0000A2FF},
    {PixelLayout::Rgb565, 0x00000000, 0x0000, 0x00000000},
    {PixelLayout::Rgb565, 0x00FFFFFF, 0xFFFF, 0x00FFFFFF},
    {PixelLayout::Rgb555, 0x0000A0FF, 0x7E80, 0x0000A5FF},
    {PixelLayout::Rgb555, 0x00FFFFFF, 0x7FFF, 0x00FFFFFF},
    {PixelLayout::Rgb888, 0x0000A0FF, 0xFFA000, 0x0000A0FF},
    {PixelLayout::Xrgb8888, 0x00804020, 0x00204080, 0x00804020},
    {PixelLayout::Xbgr8888, 0x00804020, 0x00804020, 0x00804020},
    {PixelLayout::Palette8, 0x0000A0FF, 0xF0, 0x000092FF},
    {PixelLayout::Palette8, 0x00000000, 0x00, 0x00000000},
    {PixelLayout::Palette8, 0x00FFFFFF, 0xFF, 0x00FFFFFF},
};

TEST_F(GdiColorTest, SetPixelStoresTheNativeValueAndGetPixelReadsItBack) {
    for (const ColorCase& c : colorCases) {
        SCOPED_TRACE(layoutName(c.layout));
        LPDIRECTDRAWSURFACE7 s = makeSurface(3, 3, c.layout);
        HDC dc = nullptr;
        ASSERT_EQ(s->GetDC(&dc), DD_OK);
        EXPECT_EQ(SetPixel(dc, 1, 2, c.color), c.readBack);
        EXPECT_EQ(GetPixel(dc, 1, 2), c.readBack);
        ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
        EXPECT_EQ(readPixel(s, 1, 2), c.native);
    }
}

TEST_F(GdiColorTest, PixelsOutsideTheSurfaceAreInvalid) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(3, 3, PixelLayout::Rgb565);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(GetPixel(dc, 3, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, -1), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, -1, 0, 0), static_cast<COLORREF>(-1));
    s->ReleaseDC(dc);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);  // the screen's context has no pixels here
    ReleaseDC(nullptr, screen);
}

// The caption's colour key is found by drawing the colour at (0, 0), reading the first word of
// the surface through a lock, and putting the old pixel back.
DWORD matchByDrawing(LPDIRECTDRAWSURFACE7 s, COLORREF color) {
    HDC dc = nullptr;
    COLORREF old = CLR_INVALID;
    if (s->GetDC(&dc) == DD_OK) {
        old = GetPixel(dc, 0, 0);
        SetPixel(dc, 0, 0, color);
        s->ReleaseDC(dc);
    }
    DWORD result = 0xFFFFFFFF;
    DDSURFACEDESC2 d = blankDesc();
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) == DD_OK) {
        result = *static_cast<const DWORD*>(d.lpSurface);
        if (d.ddpfPixelFormat.dwRGBBitCount < 32) result &= (1u << d.ddpfPixelFormat.dwRGBBitCount) - 1;
        s->Unlock(nullptr);
    }
    if (s->GetDC(&dc) == DD_OK) {
        SetPixel(dc, 0, 0, old);
        s->ReleaseDC(dc);
    }
    return result;
}

TEST_F(GdiColorTest, BlackMatchesZeroInEveryLayoutAndThePixelIsPutBack) {
    for (PixelLayout layout : everyLayout) {
        SCOPED_TRACE(layoutName(layout));
        LPDIRECTDRAWSURFACE7 s = makeSurface(8, 2, layout);
        fillPixels(s, [](int, int) { return DWORD{0}; });
        HDC dc = nullptr;
        ASSERT_EQ(s->GetDC(&dc), DD_OK);
        SetPixel(dc, 0, 0, RGB(255, 255, 255));
        s->ReleaseDC(dc);
        EXPECT_EQ(matchByDrawing(s, 0), 0u);
        EXPECT_NE(readPixel(s, 0, 0), 0u);  // white again
    }
}

}  // namespace
}  // namespace display_test

namespace display_test {
namespace {

// The whole-palette answer: the entry at the least squared distance, lowest index of equals.
DWORD nearestBySearch(COLORREF c) {
    const std::uint32_t* palette = portable::defaultPalette();
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    DWORD best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int dr = static_cast<int>((palette[i] >> 16) & 0xFF) - r;
        const int dg = static_cast<int>((palette[i] >> 8) & 0xFF) - g;
        const int db = static_cast<int>(palette[i] & 0xFF) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<DWORD>(i);
        }
    }
    return best;
}

TEST_F(GdiColorTest, EightBitSurfacesTakeTheNearestPaletteEntry) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(1, 1, PixelLayout::Palette8);
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7) {
                const COLORREF c = RGB(r, g, b);
                HDC dc = nullptr;
                ASSERT_EQ(s->GetDC(&dc), DD_OK);
                SetPixel(dc, 0, 0, c);
                s->ReleaseDC(dc);
                ASSERT_EQ(readPixel(s, 0, 0), nearestBySearch(c)) << r << "," << g << "," << b;
            }
}

}  // namespace
}  // namespace display_test
