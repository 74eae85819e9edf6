// The full-screen flip chain: the attached back buffer, flips that swap the two buffers' memory
// and present the whole display, scripted "still drawing" flips, and what cannot be flipped.
#include "tests/platform/display_fixture.h"

namespace display_test {
namespace {

// Teardown releases only the primary of each chain; the back buffer is not in the fixture's list.
class DirectDrawFlipTest : public DisplayFixture {};

TEST_F(DirectDrawFlipTest, ChainTakesTheModeAndHandsOutItsBackBuffer) {
    LPDIRECTDRAWSURFACE7 back = nullptr;
    LPDIRECTDRAWSURFACE7 primary = makeFlipChain(800, 600, 16, &back);
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, primary);
    DDSURFACEDESC2 d = blankDesc();
    ASSERT_EQ(back->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 800u);
    EXPECT_EQ(d.dwHeight, 600u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_NE(d.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER, 0u);
    // The program keeps a reference of its own and gives it back before the primary.
    EXPECT_EQ(back->AddRef(), 2u);
    // The counts are those after each call: 1 before AddRef, 2 after it, and 1 again here, so the
    // buffer is still alive when the test ends.
    EXPECT_EQ(back->Release(), 1u);
    EXPECT_TRUE(host.fullScreenModeSet());
}

TEST_F(DirectDrawFlipTest, FlipSwapsTheBuffersAndPresentsTheWholeDisplay) {
    LPDIRECTDRAWSURFACE7 back = nullptr;
    LPDIRECTDRAWSURFACE7 primary = makeFlipChain(640, 480, 32, &back);
    fillPixels(primary, [](int, int) { return DWORD{0x00111111}; });
    // Red up to x = 319 and blue from 320 on, so the probes at x = 10 and x = 600 tell the real
    // picture from a flat or shifted one.
    fillPixels(back, [](int x, int) { return x < 320 ? DWORD{0x00FF0000} : DWORD{0x000000FF}; });
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_DONOTWAIT), DD_OK);

    // The interface pointers stay as they are while the memory behind them changes places: primary
    // now reads what was drawn through back.
    EXPECT_EQ(readPixel(primary, 10, 10), 0x00FF0000u);
    EXPECT_EQ(readPixel(primary, 600, 10), 0x000000FFu);
    EXPECT_EQ(readPixel(back, 10, 10), 0x00111111u);  // the old front is the new back
    // Exactly one frame: filling the front buffer through a lock presented nothing, and only the
    // flip did.
    ASSERT_EQ(host.frames().size(), 1u);
    const portable::CapturedFrame& f = host.frames().back();
    EXPECT_TRUE(f.fullScreen);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    EXPECT_EQ(f.pixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(f.pixel(639, 479), 0x000000FFu);
}

TEST_F(DirectDrawFlipTest, ScriptedStillDrawingFlipsReportUntilTheyRunOut) {
    LPDIRECTDRAWSURFACE7 back = nullptr;
    LPDIRECTDRAWSURFACE7 primary = makeFlipChain(800, 600, 32, &back);
    // A fault scheduled at 0 is due at once, with no step of the clock.
    host.scheduleFault(0, HeadlessFault::flipStillDrawing(3));
    // Counts the refused attempts: the first three answer DDERR_WASSTILLDRAWING and the fourth
    // ends the loop with DD_OK. A different error would end it too, which the check of hr then
    // reports.
    int stillDrawing = 0;
    HRESULT hr;
    while ((hr = primary->Flip(nullptr, DDFLIP_DONOTWAIT)) == DDERR_WASSTILLDRAWING) ++stillDrawing;
    EXPECT_EQ(hr, DD_OK);
    EXPECT_EQ(stillDrawing, 3);
    // Four calls but one present: a refused flip shows nothing.
    EXPECT_EQ(host.presentCount(), 1u);

    // A waiting flip waits the fault out instead of reporting it.
    host.scheduleFault(0, HeadlessFault::flipStillDrawing(2));
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(host.presentCount(), 2u);
}

TEST_F(DirectDrawFlipTest, OnlyAChainFrontFlips) {
    LPDIRECTDRAWSURFACE7 back = nullptr;
    LPDIRECTDRAWSURFACE7 primary = makeFlipChain(800, 600, 32, &back);
    EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    LPDIRECTDRAWSURFACE7 plain = makeSurface(8, 8, PixelLayout::Xrgb8888);
    EXPECT_EQ(plain->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    // A target named explicitly has to belong to the chain, so the loose 8 x 8 surface is refused
    // while the chain's own back buffer is accepted below.
    EXPECT_EQ(primary->Flip(plain, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(primary->Flip(back, 0), DD_OK);
}

TEST_F(DirectDrawFlipTest, ChainNeedsExclusiveModeAndOneBackBuffer) {
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 d = blankDesc();
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    LPDIRECTDRAWSURFACE7 s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // The level is now exclusive, so the missing back buffer is what gets this second attempt
    // refused.
    d.dwBackBufferCount = 0;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s, nullptr);
}

TEST_F(DirectDrawFlipTest, BlitsOntoTheBackBufferShowOnlyAfterTheFlip) {
    LPDIRECTDRAWSURFACE7 back = nullptr;
    LPDIRECTDRAWSURFACE7 primary = makeFlipChain(800, 600, 32, &back);
    // With withFormat false the layout argument is ignored and the surface takes the 32-bit
    // display format, so it has to be made after the chain has set the mode.
    LPDIRECTDRAWSURFACE7 work = makeSurface(720, 540, PixelLayout::Xrgb8888, false);
    fillPixels(work, [](int, int) { return DWORD{0x00ABCDEF}; });
    ASSERT_EQ(back->Blt(nullptr, work, nullptr, DDBLT_WAIT, nullptr), DD_OK);  // stretched over 800 x 600
    EXPECT_EQ(host.presentCount(), 0u);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_DONOTWAIT), DD_OK);
    // The last corner lies beyond the 720 x 540 source, so it has this colour only if the blit
    // really stretched.
    EXPECT_EQ(host.frames().back().pixel(799, 599), 0x00ABCDEFu);
}

}  // namespace
}  // namespace display_test
