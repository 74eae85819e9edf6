// Blt and BltFast: plain copies, rectangles outside the destination, source colour keys,
// stretching, colour fills, formats that do not match, and clipping of a windowed primary.
#include "tests/platform/display_fixture.h"

namespace display_test {
namespace {

// Gives each source pixel a number that encodes its position, blits it and reads single pixels
// back, so a wrong offset, row step or rectangle shows up as a wrong value. The parameterized
// suite derived from this fixture repeats one copy for each pixel layout. The windowed suite adds
// a client rectangle that a callback reports for the fake window, then checks both the primary's
// pixels and the frames the host received. Destinations are filled before the blit under test
// wherever untouched pixels are checked.
class DirectDrawBlitTest : public DisplayFixture {
  protected:
    // A surface whose pixel (x, y) holds x + 16 y + 1 (never 0).
    LPDIRECTDRAWSURFACE7 numbered(int w, int h, PixelLayout layout = PixelLayout::Rgb565) {
        LPDIRECTDRAWSURFACE7 s = makeSurface(w, h, layout);
        // The numbers are distinct only up to a width of 16, since (16, 0) and (0, 1) would both
        // give 17. An 8 by 8 surface tops out at 7 + 112 + 1 = 120, which still fits one byte.
        fillPixels(s, [](int x, int y) { return static_cast<DWORD>(x + 16 * y + 1); });
        return s;
    }
    // Zero is the value numbered() does not produce, so a zero read after a blit means the pixel
    // was left alone. The fill is explicit, so no test depends on what a new surface contains.
    LPDIRECTDRAWSURFACE7 zeroed(int w, int h, PixelLayout layout = PixelLayout::Rgb565) {
        LPDIRECTDRAWSURFACE7 s = makeSurface(w, h, layout);
        fillPixels(s, [](int, int) { return DWORD{0}; });
        return s;
    }
};

// The second base supplies GetParam(), while the first keeps numbered() and zeroed() available to
// the TEST_P bodies.
class DirectDrawBltFastLayoutTest : public DirectDrawBlitTest,
                                    public ::testing::WithParamInterface<PixelLayout> {};

TEST_P(DirectDrawBltFastLayoutTest, CopiesEveryPixelToItsPlace) {
    const PixelLayout layout = GetParam();
    LPDIRECTDRAWSURFACE7 src = numbered(5, 4, layout);
    LPDIRECTDRAWSURFACE7 dst = zeroed(12, 10, layout);
    // A 5 by 4 source at (3, 2) in a 12 by 10 destination leaves untouched margins on all four
    // sides, so a spill in any direction is caught.
    ASSERT_EQ(dst->BltFast(3, 2, src, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
    // The mask cuts the expected number to what a pixel can hold. Palette8 and Rgb888 are picked
    // by name and the rest by byte count. The largest number here is 4 + 16 * 3 + 1 = 53, so the
    // mask changes nothing until the source grows.
    const DWORD mask = layout == PixelLayout::Palette8        ? 0xFF
                       : layout == PixelLayout::Rgb888        ? 0xFFFFFF
                       : portable::bytesPerPixel(layout) == 2 ? 0xFFFF
                                                              : 0xFFFFFFFF;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // The bounds are half open: columns 3 to 7 and rows 2 to 5 belong to the copy.
            // Destination (7, 5), for example, must hold source (4, 3), which is 53.
            const bool inside = x >= 3 && x < 8 && y >= 2 && y < 6;
            const DWORD want = inside ? static_cast<DWORD>((x - 3) + 16 * (y - 2) + 1) & mask : 0;
            ASSERT_EQ(readPixel(dst, x, y), want) << x << "," << y;
        }
}

// The generator puts the layout's name into the test name, so a failure says which layout broke.
// Google Test requires these names to be unique.
INSTANTIATE_TEST_SUITE_P(EveryLayout, DirectDrawBltFastLayoutTest, ::testing::ValuesIn(everyLayout),
                         [](const auto& info) { return std::string(layoutName(info.param)); });

TEST_F(DirectDrawBlitTest, BltFastOutsideTheDestinationFailsAndDrawsNothing) {
    LPDIRECTDRAWSURFACE7 src = numbered(8, 8);
    LPDIRECTDRAWSURFACE7 dst = zeroed(20, 20);
    struct Case {
        DWORD x, y;
    };
    // Past the right edge, past the bottom, and a negative position (which arrives as a huge one).
    const Case cases[] = {{13, 0}, {0, 13}, {static_cast<DWORD>(-2), 4}, {4, static_cast<DWORD>(-1)}};
    for (const Case& c : cases) {
        // An 8 by 8 source fits at 12 at most, because 13 + 8 = 21 exceeds 20. The position -2
        // arrives as 4294967294, and adding 8 in 32 bits wraps to 6, so a bounds check must not
        // rely on that sum.
        EXPECT_EQ(dst->BltFast(c.x, c.y, src, nullptr, DDBLTFAST_NOCOLORKEY), DDERR_INVALIDRECT)
            << c.x << "," << c.y;
    }
    // Checked once after all four refusals: even the part of the source that would have fitted
    // must not have been drawn.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(readPixel(dst, x, y), 0u);
    EXPECT_EQ(dst->BltFast(12, 12, src, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);  // exactly fits
}

TEST_F(DirectDrawBlitTest, BltFastWithASourceRectangleCopiesOnlyThatPart) {
    LPDIRECTDRAWSURFACE7 src = numbered(8, 8);
    LPDIRECTDRAWSURFACE7 dst = zeroed(8, 8);
    // Right and bottom are exclusive, so this selects the 2 by 2 block of columns 2 and 3 and rows
    // 3 and 4.
    RECT part{2, 3, 4, 5};
    ASSERT_EQ(dst->BltFast(0, 0, src, &part, DDBLTFAST_WAIT), DD_OK);
    // Destination (0, 0) takes source (2, 3), which is 2 + 48 + 1 = 51, and (1, 1) takes source
    // (3, 4), which is 68. Column 2 lies just past the copied block and stays zero.
    EXPECT_EQ(readPixel(dst, 0, 0), 2u + 16 * 3 + 1);
    EXPECT_EQ(readPixel(dst, 1, 1), 3u + 16 * 4 + 1);
    EXPECT_EQ(readPixel(dst, 2, 0), 0u);
    // The right edge reaches one column past the 8 pixel wide source. The call is refused rather
    // than trimmed to fit.
    RECT tooBig{0, 0, 9, 2};
    EXPECT_EQ(dst->BltFast(0, 0, src, &tooBig, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
}

TEST_F(DirectDrawBlitTest, SourceColourKeySkipsKeyedPixels) {
    LPDIRECTDRAWSURFACE7 src = makeSurface(4, 1, PixelLayout::Xrgb8888);
    // Even columns hold the key value and odd columns a visible colour, so one row shows both
    // outcomes side by side.
    fillPixels(src, [](int x, int) { return x % 2 ? DWORD{0x00FFA000} : DWORD{0}; });
    // A colour key is a range from low to high. Equal ends make it match exactly one value.
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    LPDIRECTDRAWSURFACE7 dst = makeSurface(4, 1, PixelLayout::Xrgb8888);
    // The background equals neither the key nor the source colour, so a skipped pixel cannot be
    // mistaken for a copied one.
    fillPixels(dst, [](int, int) { return DWORD{0x00123456}; });

    ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    EXPECT_EQ(readPixel(dst, 0, 0), 0x00123456u);
    EXPECT_EQ(readPixel(dst, 1, 0), 0x00FFA000u);
    EXPECT_EQ(readPixel(dst, 2, 0), 0x00123456u);

    // Without the flag the key is ignored; Blt uses it with DDBLT_KEYSRC.
    ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
    EXPECT_EQ(readPixel(dst, 0, 0), 0u);
    // The unkeyed copy above wrote zeros over the even columns. Without this refill the next check
    // could not find the background at (2, 0).
    fillPixels(dst, [](int, int) { return DWORD{0x00123456}; });
    // DDBLT_KEYSRC takes the key stored on the source surface, so no effects record is needed.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(readPixel(dst, 2, 0), 0x00123456u);
    EXPECT_EQ(readPixel(dst, 3, 0), 0x00FFA000u);
}

TEST_F(DirectDrawBlitTest, KeyedBlitOfASurfaceWithoutKeyFails) {
    LPDIRECTDRAWSURFACE7 src = numbered(2, 2);
    LPDIRECTDRAWSURFACE7 dst = zeroed(2, 2);
    // Asking for a keyed copy is an error when no key was set; it does not fall back to a plain
    // copy. GetColorKey below reports the same status.
    EXPECT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY);
    DDCOLORKEY key{};
    EXPECT_EQ(src->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
}

TEST_F(DirectDrawBlitTest, BltStretchesByNearestPixel) {
    LPDIRECTDRAWSURFACE7 src = numbered(2, 2);
    LPDIRECTDRAWSURFACE7 dst = zeroed(6, 4);
    // Null rectangles stand for the whole surface on both sides, so 2 by 2 grows to 6 by 4: three
    // times as wide and twice as high.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Integer division gives the source pixel. Destination (5, 3) reads source (1, 1), which is 1
    // + 16 + 1 = 18, and no blended values may appear between the blocks.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(readPixel(dst, x, y), static_cast<DWORD>(x / 3 + 16 * (y / 2) + 1)) << x << "," << y;

    // Shrinking keeps every other pixel.
    LPDIRECTDRAWSURFACE7 big = numbered(8, 8);
    LPDIRECTDRAWSURFACE7 small = zeroed(4, 4);
    ASSERT_EQ(small->Blt(nullptr, big, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // At half size, destination (x, y) reads source (2x, 2y): (1, 1) gives 2 + 32 + 1 = 35 and (3,
    // 2) gives 6 + 64 + 1 = 71. The top-left pixel of each 2 by 2 block is taken, not an average.
    EXPECT_EQ(readPixel(small, 1, 1), 2u + 16 * 2 + 1);
    EXPECT_EQ(readPixel(small, 3, 2), 6u + 16 * 4 + 1);
}

TEST_F(DirectDrawBlitTest, BltIntoARectangleWithoutClipperMustFit) {
    LPDIRECTDRAWSURFACE7 src = numbered(4, 4);
    LPDIRECTDRAWSURFACE7 dst = zeroed(8, 8);
    // Right and bottom equal to the surface size are still inside, because both edges are
    // exclusive.
    RECT inside{4, 4, 8, 8};
    EXPECT_EQ(dst->Blt(&inside, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(readPixel(dst, 4, 4), 1u);
    // Edge 9 is one past the surface, and with no clipper attached the blit is refused instead of
    // being cut.
    RECT outside{5, 5, 9, 9};
    EXPECT_EQ(dst->Blt(&outside, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    // Left 4 lies beyond right 2. Such a rectangle is an error, not a mirrored or empty blit.
    RECT inverted{4, 4, 2, 8};
    EXPECT_EQ(dst->Blt(&inverted, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
}

TEST_F(DirectDrawBlitTest, ColourFillWritesTheNativeValue) {
    struct Case {
        PixelLayout layout;
        DWORD fill;
        DWORD stored;
    };
    // The fill value is cut to the pixel size and otherwise stored unchanged: 0x1E3 becomes 0xE3
    // in one byte, and Rgb888 drops the top byte of 0xFF112233. The Xbgr8888 row shows that no
    // channels are swapped.
    const Case cases[] = {
        {PixelLayout::Palette8, 0x1E3, 0xE3},
        {PixelLayout::Rgb565, 0xABCD, 0xABCD},
        {PixelLayout::Rgb888, 0xFF112233, 0x112233},
        {PixelLayout::Xbgr8888, 0x00332211, 0x00332211},
    };
    for (const Case& c : cases) {
        LPDIRECTDRAWSURFACE7 dst = makeSurface(6, 3, c.layout);
        fillPixels(dst, [](int, int) { return DWORD{0}; });
        DDBLTFX fx;
        std::memset(&fx, 0, sizeof fx);
        fx.dwSize = sizeof fx;
        fx.dwFillColor = c.fill;
        // Covers columns 1 to 4 of row 1. The probes below read both ends of that run, the pixel
        // to its left and the pixel under it.
        RECT r{1, 1, 5, 2};
        ASSERT_EQ(dst->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK)
            << layoutName(c.layout);
        EXPECT_EQ(readPixel(dst, 1, 1), c.stored) << layoutName(c.layout);
        EXPECT_EQ(readPixel(dst, 4, 1), c.stored) << layoutName(c.layout);
        EXPECT_EQ(readPixel(dst, 0, 1), 0u) << layoutName(c.layout);
        EXPECT_EQ(readPixel(dst, 1, 2), 0u) << layoutName(c.layout);
        // A null rectangle fills the whole surface, so (0, 0), which the first fill missed, now
        // holds the value too.
        ASSERT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        EXPECT_EQ(readPixel(dst, 0, 0), c.stored) << layoutName(c.layout);
    }
}

TEST_F(DirectDrawBlitTest, ColourFillNeedsAnEffectsRecordOfTheRightSize) {
    LPDIRECTDRAWSURFACE7 dst = zeroed(4, 4);
    EXPECT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    // The record is otherwise zeroed, which leaves the wrong size as the reason for the refusal.
    fx.dwSize = 64;
    EXPECT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawBlitTest, SurfacesOfDifferentFormatsDoNotBlit) {
    // Both layouts use two bytes per pixel, so comparing pixel sizes would not tell them apart;
    // the channel layout has to match as well.
    LPDIRECTDRAWSURFACE7 src = numbered(4, 4, PixelLayout::Rgb565);
    LPDIRECTDRAWSURFACE7 dst = zeroed(4, 4, PixelLayout::Rgb555);
    EXPECT_EQ(dst->BltFast(0, 0, src, nullptr, 0), DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
}

TEST_F(DirectDrawBlitTest, OverlappingBlitWithinOneSurfaceReadsTheOldPixels) {
    LPDIRECTDRAWSURFACE7 s = numbered(8, 1);
    // Moves six pixels two places right within one row holding 1 to 8. A naive left-to-right copy
    // would overwrite pixel 2 with 1 and later read that 1 for pixel 4, where 3 is expected. The
    // correct row is 1 2 1 2 3 4 5 6.
    RECT from{0, 0, 6, 1};
    ASSERT_EQ(s->BltFast(2, 0, s, &from, 0), DD_OK);
    for (int x = 2; x < 8; ++x) EXPECT_EQ(readPixel(s, x, 0), static_cast<DWORD>(x - 2 + 1));
}

TEST_F(DirectDrawBlitTest, BlitsOnALockedSurfaceReportBusy) {
    LPDIRECTDRAWSURFACE7 src = numbered(4, 4);
    LPDIRECTDRAWSURFACE7 dst = zeroed(4, 4);
    DDSURFACEDESC2 d = blankDesc();
    // Here the source is the locked side; further down the destination is held by a device
    // context. Either one must stop a blit.
    ASSERT_EQ(src->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(dst->BltFast(0, 0, src, nullptr, 0), DDERR_SURFACEBUSY);
    src->Unlock(nullptr);
    HDC dc = nullptr;
    ASSERT_EQ(dst->GetDC(&dc), DD_OK);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    // The same Blt that was just refused succeeds once the device context is returned, so the busy
    // state must end with the release.
    EXPECT_EQ(dst->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
}

// The windowed set-up: the primary is the whole desktop and its clipper limits blits to the
// window's client area; every blit presents that area.
class DirectDrawWindowedPrimaryTest : public DirectDrawBlitTest {
  protected:
    // Static so that it can be installed as a plain function pointer. It answers false for any
    // window but the fake one and then leaves r alone.
    static bool clientAt(HWND window, RECT& r) {
        if (window != fakeWindow()) return false;
        r = client;
        return true;
    }
    // Static because clientAt has no fixture object to read from. The value therefore outlives a
    // test, and each test that installs the query assigns it first.
    static inline RECT client{100, 50, 820, 590};
};

TEST_F(DirectDrawWindowedPrimaryTest, PrimaryCoversTheDesktop) {
    LPDIRECTDRAWSURFACE7 primary = makeWindowedPrimary();
    DDSURFACEDESC2 d = blankDesc();
    ASSERT_EQ(primary->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 1024u);
    EXPECT_EQ(d.dwHeight, 768u);
    EXPECT_NE(d.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE, 0u);
    LPDIRECTDRAWSURFACE7 second = nullptr;
    DDSURFACEDESC2 again = blankDesc();
    again.dwFlags = DDSD_CAPS;
    again.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    // The first primary is still alive, so a second one on the same object is refused.
    EXPECT_EQ(dd->CreateSurface(&again, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
}

TEST_F(DirectDrawWindowedPrimaryTest, BlitIntoTheClientAreaIsPresentedAsTheWindowsPicture) {
    portable::installClientAreaQuery(&clientAt);
    client = RECT{100, 50, 820, 590};
    LPDIRECTDRAWSURFACE7 primary = makeWindowedPrimary();
    LPDIRECTDRAWSURFACE7 back = makeSurface(720, 540, PixelLayout::Xrgb8888, false);
    // Column and row go into separate bits, so a swapped or shifted axis is visible. The row part
    // repeats after 256 rows.
    fillPixels(back, [](int x, int y) { return static_cast<DWORD>((x << 8) | (y & 0xFF)); });
    RECT screen = client;
    ASSERT_EQ(primary->Blt(&screen, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);

    // One blit to the primary presents exactly one frame.
    ASSERT_EQ(host.frames().size(), 1u);
    const portable::CapturedFrame& f = host.frames().back();
    EXPECT_FALSE(f.fullScreen);
    EXPECT_EQ(f.width, 720);
    EXPECT_EQ(f.height, 540);
    EXPECT_EQ(f.area.left, 100);
    EXPECT_EQ(f.area.top, 50);
    EXPECT_EQ(f.pixel(0, 0), 0u);
    // Frame pixels count from the client corner and primary pixels from the desktop corner: frame
    // (7, 9) and primary (100 + 7, 50 + 9) are the same pixel, 0x0709.
    EXPECT_EQ(f.pixel(7, 9), 0x00000709u);
    EXPECT_EQ(readPixel(primary, 107, 59), 0x00000709u);
}

TEST_F(DirectDrawWindowedPrimaryTest, APartialBlitStillPresentsTheWholeClientArea) {
    portable::installClientAreaQuery(&clientAt);
    client = RECT{10, 20, 730, 560};
    LPDIRECTDRAWSURFACE7 primary = makeWindowedPrimary();
    LPDIRECTDRAWSURFACE7 patch = makeSurface(16, 16, PixelLayout::Xrgb8888, false);
    fillPixels(patch, [](int, int) { return DWORD{0x00FFFFFF}; });
    // The same size as the patch, so nothing is stretched. The frame must still be 720 by 540, not
    // 16 by 16.
    RECT corner{10, 20, 26, 36};
    ASSERT_EQ(primary->Blt(&corner, patch, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    ASSERT_EQ(host.frames().size(), 1u);
    EXPECT_EQ(host.frames().back().width, 720);
    EXPECT_EQ(host.frames().back().height, 540);
    EXPECT_EQ(host.frames().back().pixel(15, 15), 0x00FFFFFFu);
}

TEST_F(DirectDrawWindowedPrimaryTest, ClipperCutsTheBlitToTheVisibleClientArea) {
    portable::installClientAreaQuery(&clientAt);
    client = RECT{900, 700, 1620, 1240};  // the window hangs off the desktop's bottom-right corner
    LPDIRECTDRAWSURFACE7 primary = makeWindowedPrimary();
    // Cleared so that the pixel just left of the window can prove the clipping. The frame count
    // below also shows that this fill presents nothing.
    fillPixels(primary, [](int, int) { return DWORD{0}; });
    LPDIRECTDRAWSURFACE7 back = makeSurface(720, 540, PixelLayout::Xrgb8888, false);
    fillPixels(back, [](int x, int y) { return static_cast<DWORD>((x << 8) | (y & 0xFF)); });
    RECT screen = client;
    ASSERT_EQ(primary->Blt(&screen, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The desktop's last pixel lies 1023 - 900 = 123 columns and 767 - 700 = 67 rows into the
    // window. Clipping must keep that source offset and must not squeeze the picture into the
    // visible part.
    EXPECT_EQ(readPixel(primary, 1023, 767), static_cast<DWORD>((123 << 8) | 67));
    EXPECT_EQ(readPixel(primary, 899, 767), 0u);
    ASSERT_EQ(host.frames().size(), 1u);
    // Only the visible part is presented: 1024 - 900 = 124 wide and 768 - 700 = 68 high.
    EXPECT_EQ(host.frames().back().width, 124);
    EXPECT_EQ(host.frames().back().height, 68);

    // A client area the desktop does not show at all: nothing is drawn and nothing presented.
    client = RECT{2000, 2000, 2720, 2540};
    RECT gone = client;
    // With a clipper attached, a blit that is entirely cut away still succeeds, unlike the
    // out-of-range blits without one.
    ASSERT_EQ(primary->Blt(&gone, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(host.frames().size(), 1u);
}

TEST_F(DirectDrawWindowedPrimaryTest, PrimaryKeepsItsClipperUntilItIsTakenAway) {
    LPDIRECTDRAWSURFACE7 primary = makeWindowedPrimary();  // the program's reference is gone already
    LPDIRECTDRAWCLIPPER clipper = nullptr;
    ASSERT_EQ(primary->GetClipper(&clipper), DD_OK);
    HWND window = nullptr;
    ASSERT_EQ(clipper->GetHWnd(&window), DD_OK);
    EXPECT_EQ(window, fakeWindow());
    // GetClipper added a reference for the caller. Giving it back leaves one.
    EXPECT_EQ(clipper->Release(), 1u);  // the primary's own reference
    // Detaching drops that last reference, so the old clipper pointer must not be used afterwards.
    ASSERT_EQ(primary->SetClipper(nullptr), DD_OK);
    EXPECT_EQ(primary->GetClipper(&clipper), DDERR_NOCLIPPERATTACHED);
    // Without a clipper a blit must fit the desktop.
    LPDIRECTDRAWSURFACE7 src = makeSurface(4, 4, PixelLayout::Xrgb8888, false);
    // Crosses the right edge at 1024 by two columns, which a clipper would simply have cut off.
    RECT offDesktop{1022, 0, 1026, 4};
    EXPECT_EQ(primary->Blt(&offDesktop, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
}

TEST_F(DirectDrawWindowedPrimaryTest, HugeClippedStretchSamplesOnlyTheSource) {
    portable::installClientAreaQuery(&clientAt);
    client = RECT{0, 0, 1024, 768};
    LPDIRECTDRAWSURFACE7 primary = makeWindowedPrimary();
    LPDIRECTDRAWSURFACE7 src = makeSurface(2, 2, PixelLayout::Xrgb8888, false);
    fillPixels(src, [](int x, int y) { return static_cast<DWORD>(0x100 + x + 2 * y); });
    // The width is 4,000,000,000, more than a signed 32-bit number can hold, so the scaling needs
    // wider arithmetic.
    RECT wide{-2000000000, -1000000000, 2000000000, 1000000000};
    ASSERT_EQ(primary->Blt(&wide, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The visible part lies where the left source column meets the right one and the rows meet.
    EXPECT_EQ(readPixel(primary, 0, 0), 0x103u);
    EXPECT_EQ(readPixel(primary, 1023, 767), 0x103u);
}

}  // namespace
}  // namespace display_test
