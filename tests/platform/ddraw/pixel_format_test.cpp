// Surface formats, descriptions and locked memory: every layout, padded pitch, structure sizes.
#include "tests/platform/display_fixture.h"

namespace display_test {
namespace {

// WithParamInterface is used instead of TestWithParam because DisplayFixture already derives from
// ::testing::Test, and a second Test base would make the class ambiguous.
class DirectDrawPixelFormatTest : public DisplayFixture, public ::testing::WithParamInterface<PixelLayout> {};

TEST_P(DirectDrawPixelFormatTest, SurfaceReportsItsFormatAndLocksWithPaddedRows) {
    const PixelLayout layout = GetParam();
    // An odd width makes the tight rows 37, 74, 111 and 148 bytes long for pixels of 1 to 4 bytes.
    LPDIRECTDRAWSURFACE7 s = makeSurface(37, 5, layout);
    ASSERT_NE(s, nullptr);

    DDPIXELFORMAT f{};
    // The caller states the record's size before the call; a wrong one is refused, as
    // RecordsOfTheWrongSizeAreRefused shows.
    f.dwSize = sizeof f;
    ASSERT_EQ(s->GetPixelFormat(&f), DD_OK);
    const DDPIXELFORMAT want = formatOf(layout);
    EXPECT_EQ(f.dwRGBBitCount, want.dwRGBBitCount);
    EXPECT_EQ(f.dwRBitMask, want.dwRBitMask);
    EXPECT_EQ(f.dwGBitMask, want.dwGBitMask);
    EXPECT_EQ(f.dwBBitMask, want.dwBBitMask);
    // Comparing the two truth values checks both directions: the palette flag must be set for
    // Palette8 and clear for the other layouts.
    EXPECT_EQ((f.dwFlags & DDPF_PALETTEINDEXED8) != 0, layout == PixelLayout::Palette8);

    DDSURFACEDESC2 d = blankDesc();
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr), DD_OK);
    EXPECT_NE(d.lpSurface, nullptr);
    EXPECT_EQ(d.dwWidth, 37u);
    EXPECT_EQ(d.dwHeight, 5u);
    // Strictly greater, so even the 148-byte row of a 32-bit layout has padding. Code that steps
    // by width times pixel size instead of lPitch would therefore read the wrong rows.
    EXPECT_GT(d.lPitch, static_cast<LONG>(37 * portable::bytesPerPixel(layout)));
    // Every byte of lPitch x height belongs to the surface (a clear of that many bytes is legal).
    std::memset(d.lpSurface, 0, static_cast<std::size_t>(d.lPitch) * d.dwHeight);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
}

// The generator gives each run a readable suffix. GoogleTest accepts only letters, digits and
// underscores there, so layoutName must return a plain word for each layout in the list.
INSTANTIATE_TEST_SUITE_P(EveryLayout, DirectDrawPixelFormatTest, ::testing::ValuesIn(everyLayout),
                         [](const auto& info) { return std::string(layoutName(info.param)); });

class DirectDrawSurfaceDescTest : public DisplayFixture {
  protected:
    // config() is static because it runs before the base class is constructed, when no member of
    // this object can be used yet.
    DirectDrawSurfaceDescTest() : DisplayFixture(config()) {}
    static HeadlessConfig config() {
        HeadlessConfig c;
        // A 16-bit desktop differs from the Xrgb8888 that a test passes to makeSurface, so a
        // format taken from the display can be told from one that was asked for.
        c.desktop = DisplayMode{800, 600, PixelLayout::Rgb565, 60};
        return c;
    }
};

TEST_F(DirectDrawSurfaceDescTest, SurfaceWithoutFormatTakesTheDisplayFormat) {
    // withFormat is false, so no pixel format is sent and the Xrgb8888 argument has no effect; the
    // 16 bits checked below come from the desktop.
    LPDIRECTDRAWSURFACE7 s = makeSurface(720, 540, PixelLayout::Xrgb8888, false, DDSCAPS_VIDEOMEMORY);
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC2 d = blankDesc();
    ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 720u);
    EXPECT_EQ(d.dwHeight, 540u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
    // The three masks are 5, 6 and 5 bits wide and together cover 0xFFFF without overlap.
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, 0xF800u);
    EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, 0x07E0u);
    EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, 0x001Fu);
    EXPECT_NE(d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY, 0u);
    EXPECT_NE(d.dwFlags & DDSD_PITCH, 0u);
}

TEST_F(DirectDrawSurfaceDescTest, DisplayModeDescribesTheDesktop) {
    DDSURFACEDESC2 d = blankDesc();
    ASSERT_EQ(dd->GetDisplayMode(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 800u);
    EXPECT_EQ(d.dwHeight, 600u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(d.dwRefreshRate, 60u);
}

TEST_F(DirectDrawSurfaceDescTest, RecordsOfTheWrongSizeAreRefused) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(8, 8, PixelLayout::Rgb565);
    DDSURFACEDESC2 d = blankDesc();
    // Four bytes short. The same record goes to each call below, so the wrong size stays in place
    // throughout.
    d.dwSize = sizeof d - 4;
    EXPECT_EQ(s->GetSurfaceDesc(&d), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->GetDisplayMode(&d), DDERR_INVALIDPARAMS);
    LPDIRECTDRAWSURFACE7 none = nullptr;
    // Width and height are supplied this time, so a missing size cannot be the reason for the
    // refusal.
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = d.dwHeight = 4;
    EXPECT_EQ(dd->CreateSurface(&d, &none, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(none, nullptr);
    DDPIXELFORMAT f{};
    f.dwSize = 24;
    EXPECT_EQ(s->GetPixelFormat(&f), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawSurfaceDescTest, OffscreenSurfaceNeedsASizeAndAKnownFormat) {
    DDSURFACEDESC2 d = blankDesc();
    // The width and height flags are absent, and an off-screen surface has no display size to fall
    // back on.
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    LPDIRECTDRAWSURFACE7 s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPARAMS);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = 4;
    d.ddpfPixelFormat = formatOf(PixelLayout::Rgb565);
    // The green mask now has seven bits and shares bit 11 (0x0800) with the red mask 0xF800.
    d.ddpfPixelFormat.dwGBitMask = 0x0FE0;  // no such layout
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(s, nullptr);
}

TEST_F(DirectDrawSurfaceDescTest, LockOfARectangleStartsAtItsCorner) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(16, 16, PixelLayout::Rgb565);
    DDSURFACEDESC2 whole = blankDesc();
    // The whole surface is locked first to learn its base address and pitch. After the unlock the
    // pointer is only compared, not read.
    ASSERT_EQ(s->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr), DD_OK);
    s->Unlock(nullptr);
    RECT r{3, 2, 10, 9};
    DDSURFACEDESC2 part = blankDesc();
    ASSERT_EQ(s->Lock(&r, &part, DDLOCK_WAIT, nullptr), DD_OK);
    // Row 2 and column 3 at 2 bytes a pixel: the pointer is the base plus two pitches plus 6
    // bytes. The pitch is still that of the whole surface.
    EXPECT_EQ(static_cast<std::uint8_t*>(part.lpSurface),
              static_cast<std::uint8_t*>(whole.lpSurface) + 2 * whole.lPitch + 3 * 2);
    // DDLOCK_WAIT does not wait for a lock that is already held; the call returns at once with
    // DDERR_SURFACEBUSY, even though the first lock covers only a part.
    EXPECT_EQ(s->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    // The right edge of 17 is one past the 16-pixel width, and the lock is refused instead of
    // being trimmed to fit.
    RECT outside{10, 10, 17, 12};
    EXPECT_EQ(s->Lock(&outside, &part, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
}

TEST(DirectDrawCreateTest, AsksForTheSeventhInterfaceOnly) {
    // Starts as a junk non-null value, so the null found after the failed call proves that the
    // call cleared it.
    LPVOID out = reinterpret_cast<LPVOID>(1);
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDrawSurface7, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DirectDrawCreateEx(nullptr, nullptr, IID_IDirectDraw7, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
    auto* dd = static_cast<LPDIRECTDRAW7>(out);
    void* again = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw7, &again), S_OK);
    EXPECT_EQ(again, static_cast<void*>(dd));
    EXPECT_EQ(dd->QueryInterface(IID_IDirectDrawClipper, &again), E_NOINTERFACE);
    // Creation gave one reference and the successful QueryInterface a second; the refused one
    // added none, so AddRef makes 3. Three releases then bring the count to 0.
    EXPECT_EQ(dd->AddRef(), 3u);
    EXPECT_EQ(dd->Release(), 2u);
    EXPECT_EQ(dd->Release(), 1u);
    EXPECT_EQ(dd->Release(), 0u);
}

TEST(DirectDrawStructuresTest, RecordSizesFollowThePlatform) {
    EXPECT_EQ(sizeof(DDPIXELFORMAT), 32u);
    EXPECT_EQ(sizeof(DDSCAPS2), 16u);
    EXPECT_EQ(sizeof(DDCOLORKEY), 8u);
    // 124 and 100 bytes with 4-byte pointers; the pointers' growth on 64 bits only.
    EXPECT_EQ(sizeof(DDSURFACEDESC2), sizeof(void*) == 4 ? 124u : 136u);
    // Nine 4-byte fields come before lpSurface, 36 bytes in all. With 8-byte pointers that is
    // padded to 40, the pointer ends at 48, and 32 bytes of colour keys lead to 80; with 4-byte
    // pointers the sum is 36 + 4 + 32 = 72.
    EXPECT_EQ(offsetof(DDSURFACEDESC2, ddpfPixelFormat), sizeof(void*) == 4 ? 72u : 80u);
    EXPECT_EQ(sizeof(DDBLTFX), sizeof(void*) == 4 ? 100u : 128u);
}

}  // namespace
}  // namespace display_test

namespace display_test {
namespace {

// Desktops in every layout: the screen's context and new surfaces follow the display's format,
// and a windowed primary presents through it (8 bits through the fixed palette).
class DirectDrawDesktopLayoutTest : public ::testing::TestWithParam<PixelLayout> {
  protected:
    // Runs even when an ASSERT has left the test body early, so the next test cannot find a host
    // that lived on that body's stack.
    void TearDown() override { portable::installHost(nullptr); }
};

TEST_P(DirectDrawDesktopLayoutTest, ScreenAndSurfacesFollowTheDesktop) {
    HeadlessConfig config;
    config.desktop = DisplayMode{640, 400, GetParam(), 60};
    HeadlessHost host(config);
    // The host must be installed before the first GetDC or DirectDraw call, since those answer
    // from it.
    portable::installHost(&host);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 400);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL),
              portable::bitsPerPixel(GetParam()));
    ReleaseDC(nullptr, screen);

    LPDIRECTDRAW7 dd = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 d = blankDesc();
    // No size is given: a primary surface takes its dimensions and format from the display mode.
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE7 primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    d = blankDesc();
    // Leaving out DDSD_PIXELFORMAT makes this surface follow the desktop's layout, which is the
    // point of the check on dwRGBBitCount below.
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = 32;
    d.dwHeight = 16;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    LPDIRECTDRAWSURFACE7 back = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &back, nullptr), DD_OK);
    DDPIXELFORMAT f{};
    f.dwSize = sizeof f;
    ASSERT_EQ(back->GetPixelFormat(&f), DD_OK);
    EXPECT_EQ(f.dwRGBBitCount, static_cast<DWORD>(portable::bitsPerPixel(GetParam())));

    // Orange text on black, blitted into the window and captured as RGB.
    HDC dc = nullptr;
    ASSERT_EQ(back->GetDC(&dc), DD_OK);
    SetBkColor(dc, 0);
    SetTextColor(dc, RGB(255, 160, 0));
    TextOutA(dc, 0, 0, "##", 2);
    // Read while the context is still held, because a released one no longer works. It gives the
    // orange as this layout can store it, for example 0x0000A2FF in Rgb565.
    COLORREF shown = GetPixel(dc, 2, 5);  // inside the '#' bar
    back->ReleaseDC(dc);
    RECT window{0, 0, 32, 16};
    ASSERT_EQ(primary->Blt(&window, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // On a windowed primary the blit itself presents, so one frame exists without a flip.
    ASSERT_EQ(host.frames().size(), 1u);
    const std::uint32_t rgb = host.frames().back().pixel(2, 5);
    // A COLORREF keeps red in the low byte, while the captured pixel keeps it in bits 16 to 23.
    // Swapping the outer bytes turns 0x0000A2FF into 0x00FFA200.
    EXPECT_EQ(rgb, ((shown & 0xFF) << 16) | (shown & 0xFF00) | ((shown >> 16) & 0xFF));
    EXPECT_GE(rgb >> 16, 0xF0u);  // red stays near full in every layout
    EXPECT_EQ(host.frames().back().pixel(0, 0), 0u);
    // This class has no list of owned surfaces, so the test releases them itself, surfaces before
    // the DirectDraw object and all of it while host is still alive.
    back->Release();
    primary->Release();
    dd->Release();
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, DirectDrawDesktopLayoutTest, ::testing::ValuesIn(everyLayout),
                         [](const auto& info) { return std::string(layoutName(info.param)); });

}  // namespace
}  // namespace display_test
