// Cooperative levels and display modes: the statuses TestCooperativeLevel reports, the host's
// list of modes, scripted refusals, and giving the desktop its own mode back.
#include "tests/platform/display_fixture.h"

namespace display_test {
namespace {

// Takes DirectDraw objects through changes of level and mode and checks the status each call
// returns, together with the mode the host ends up in. Outside events are scripted: scheduleFault
// sets one for a point on the host's simulated clock, and advanceClock moves time there, so no
// test waits. Most tests must set a level first, because primaries and mode changes are refused
// without a suitable one.
class DirectDrawCooperativeLevelTest : public DisplayFixture {
  protected:
    // Returns the status instead of asserting, so tests can expect a refusal. Only the caps are
    // given, since a primary takes its size from the display. On success the caller owns the
    // surface.
    HRESULT createWindowedPrimary(LPDIRECTDRAWSURFACE7* out) {
        DDSURFACEDESC2 d = blankDesc();
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        return dd->CreateSurface(&d, out, nullptr);
    }
};

TEST_F(DirectDrawCooperativeLevelTest, LevelFlagsMustNameOneWay) {
    // Exclusive mode is valid only together with full screen.
    EXPECT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    // Normal and exclusive contradict each other, even with the full-screen flag present.
    EXPECT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DDERR_INVALIDPARAMS);
    // Exclusive mode also needs a window to belong to.
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
    // DDSCL_ALLOWREBOOT is a modifier and does not disturb an otherwise valid combination. The
    // next call shows that an object may go straight from exclusive back to normal.
    EXPECT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT),
              DD_OK);
    EXPECT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
}

TEST_F(DirectDrawCooperativeLevelTest, PrimaryNeedsALevel) {
    LPDIRECTDRAWSURFACE7 s = nullptr;
    // The object exists but has not been given a level yet, which is reported ahead of any
    // question about the surface itself.
    EXPECT_EQ(createWindowedPrimary(&s), DDERR_NOCOOPERATIVELEVELSET);
}

TEST_F(DirectDrawCooperativeLevelTest, ForeignModeChangeReportsWrongModeUntilSetUpAgain) {
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(dd->TestCooperativeLevel(), DD_OK);
    host.scheduleFault(100,
                       HeadlessFault::changeModeElsewhere(DisplayMode{800, 600, PixelLayout::Rgb565, 60}));
    // Stops one step short of the scheduled change, then takes that step, which pins the change to
    // exactly 100.
    host.advanceClock(99);
    EXPECT_EQ(dd->TestCooperativeLevel(), DD_OK);
    host.advanceClock(1);
    EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_WRONGMODE);
    // Asked twice on purpose: reading the status does not clear it.
    EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_WRONGMODE);

    // A new DirectDraw object starts in the new mode.
    LPDIRECTDRAW7 fresh = nullptr;
    // The existing object still compares against the mode it was set up in, while this one starts
    // from 800 by 600 at 16 bits and so finds nothing wrong.
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&fresh), IID_IDirectDraw7, nullptr),
              DD_OK);
    ASSERT_EQ(fresh->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(fresh->TestCooperativeLevel(), DD_OK);
    DDSURFACEDESC2 d = blankDesc();
    ASSERT_EQ(fresh->GetDisplayMode(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 800u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
    // Created by hand in this test, so it is released by hand as well.
    fresh->Release();
}

TEST_F(DirectDrawCooperativeLevelTest, DisplayHeldElsewhereReportsBusyByLevel) {
    LPDIRECTDRAW7 other = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&other), IID_IDirectDraw7, nullptr),
              DD_OK);
    // The windowed object takes its level before the other one goes exclusive, so both are set up
    // when the display is taken.
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    ASSERT_EQ(other->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // The hold runs from 50 to 250 on the clock.
    host.scheduleFault(50, HeadlessFault::holdDisplay(200));
    host.advanceClock(50);
    // The same hold reads differently by level: a windowed object is told that someone has
    // exclusive mode, an exclusive one that it has lost it. While it lasts, the exclusive object
    // cannot change modes either.
    EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
    EXPECT_EQ(other->TestCooperativeLevel(), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(other->SetDisplayMode(800, 600, 32, 0, 0), DDERR_NOEXCLUSIVEMODE);
    host.advanceClock(200);
    EXPECT_EQ(other->TestCooperativeLevel(), DD_OK);
    // The other object still holds exclusive mode: the windowed one stays shut out.
    EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
    // Releasing the object gives up its exclusive mode, which is what lets the windowed one back
    // in.
    other->Release();
    EXPECT_EQ(dd->TestCooperativeLevel(), DD_OK);
}

TEST_F(DirectDrawCooperativeLevelTest, ExclusiveModeCannotBeTakenWhileHeld) {
    // A delay of 0 takes effect without moving the clock; the hold then ends at 10.
    host.scheduleFault(0, HeadlessFault::holdDisplay(10));
    EXPECT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DDERR_EXCLUSIVEMODEALREADYSET);
    host.advanceClock(10);
    EXPECT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
}

TEST_F(DirectDrawCooperativeLevelTest, ModesComeFromTheHostsList) {
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    // Changing the mode needs exclusive level, so even a listed mode is refused here.
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    struct Case {
        DWORD w, h, bits;
        HRESULT want;
    };
    // Depth has to match as well as size: 800 by 600 is accepted at 32 and 16 bits but not at 24.
    // The other two refusals are sizes the host does not list.
    const Case cases[] = {
        {800, 600, 32, DD_OK},
        {800, 600, 16, DD_OK},
        {640, 480, 32, DD_OK},
        {1024, 768, 32, DD_OK},
        {800, 600, 24, DDERR_INVALIDMODE},
        {720, 540, 32, DDERR_INVALIDMODE},
        {1600, 1200, 32, DDERR_INVALIDMODE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dd->SetDisplayMode(c.w, c.h, c.bits, 0, 0), c.want) << c.w << "x" << c.h << "x" << c.bits;
        // A refused request has no new mode to read back, so only accepted ones are compared with
        // GetDisplayMode.
        if (c.want != DD_OK) continue;
        DDSURFACEDESC2 d = blankDesc();
        ASSERT_EQ(dd->GetDisplayMode(&d), DD_OK);
        EXPECT_EQ(d.dwWidth, c.w);
        EXPECT_EQ(d.dwHeight, c.h);
        EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, c.bits);
    }
}

TEST_F(DirectDrawCooperativeLevelTest, RefusedModeFailsUntilAllowedAgain) {
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    const DisplayMode mode{800, 600, PixelLayout::Xrgb8888, 60};
    host.scheduleFault(0, HeadlessFault::refuseMode(mode));
    host.scheduleFault(30, HeadlessFault::allowMode(mode));
    // The mode is still on the host's list but is being refused, hence a different status from the
    // one for an unlisted mode.
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), DDERR_UNSUPPORTEDMODE);
    // The refusal covers just that one mode; the same size at 16 bits goes through.
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
    host.advanceClock(30);
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
}

TEST_F(DirectDrawCooperativeLevelTest, GivingUpExclusiveModeRestoresTheDesktop) {
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    EXPECT_EQ(host.desktopMode().width, 640);
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    // Both size and layout return to the desktop's own, and the host no longer counts a
    // full-screen mode as set.
    EXPECT_EQ(host.desktopMode().width, 1024);
    EXPECT_EQ(host.desktopMode().layout, PixelLayout::Xrgb8888);
    EXPECT_FALSE(host.fullScreenModeSet());

    // Releasing the object does the same.
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
    dd->Release();
    // The object is gone after Release, so the pointer is cleared to keep later code from using
    // it.
    dd = nullptr;
    EXPECT_EQ(host.desktopMode().width, 1024);
}

TEST_F(DirectDrawCooperativeLevelTest, AModeAnotherProgramChangedIsNotUndoneWhenGivingUp) {
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    // The change arrives while this object holds exclusive mode in 640 by 480, so the display is
    // no longer in the mode the object set.
    host.scheduleFault(100,
                       HeadlessFault::changeModeElsewhere(DisplayMode{1280, 1024, PixelLayout::Rgb565, 60}));
    host.advanceClock(100);
    ASSERT_EQ(dd->TestCooperativeLevel(), DDERR_WRONGMODE);

    // The display stays in the other program's mode, so what the screen's device context and a
    // new DirectDraw object report agree.
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    // Restoring blindly would bring back 1024. The saved desktop mode is put back only when the
    // current mode is still the object's own.
    EXPECT_EQ(host.desktopMode().width, 1280);
    EXPECT_EQ(host.desktopMode().layout, PixelLayout::Rgb565);
    DDSURFACEDESC2 d = blankDesc();
    ASSERT_EQ(dd->GetDisplayMode(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 1280u);
    EXPECT_EQ(d.dwHeight, 1024u);
}

TEST_F(DirectDrawCooperativeLevelTest, SurfacesOfTheOldModeAreLostAfterAModeSwitch) {
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
    LPDIRECTDRAWSURFACE7 s = makeSurface(8, 8, PixelLayout::Xrgb8888, false);
    // Only the size changes and the depth stays at 32 bits, yet the surface is lost.
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
}

TEST_F(DirectDrawCooperativeLevelTest, RefusedWindowedSetUpAndSurfaceKinds) {
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    // Two refusals start at once, but only the windowed one is lifted, at 20.
    host.scheduleFault(0, HeadlessFault::refuseWindowed());
    host.scheduleFault(0, HeadlessFault::refuseSurfaceKind(portable::SurfaceKind::OffscreenVideo));
    host.scheduleFault(20, HeadlessFault::allowWindowed());
    LPDIRECTDRAWSURFACE7 s = nullptr;
    EXPECT_EQ(createWindowedPrimary(&s), DDERR_OUTOFVIDEOMEMORY);
    // A failed creation leaves the caller's pointer null.
    EXPECT_EQ(s, nullptr);

    DDSURFACEDESC2 d = blankDesc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = 720;
    d.dwHeight = 540;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DDERR_OUTOFVIDEOMEMORY);
    // The same size asked for in system memory succeeds, because the refusal concerns the video
    // memory kind alone.
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    // Created directly rather than through a helper, so it is handed to the fixture's list; the
    // test itself does not release it.
    owned.push_back(s);

    host.advanceClock(20);
    LPDIRECTDRAWSURFACE7 primary = nullptr;
    ASSERT_EQ(createWindowedPrimary(&primary), DD_OK);
    owned.push_back(primary);
}

}  // namespace
}  // namespace display_test
