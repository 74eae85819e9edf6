// Lost surfaces: every operation reports DDERR_SURFACELOST after the display was lost, until the
// surface is restored; restoring brings memory back without its contents.
#include "tests/platform/display_fixture.h"

namespace display_test {
namespace {

class DirectDrawLostSurfaceTest : public DisplayFixture {};

TEST_F(DirectDrawLostSurfaceTest, EveryOperationReportsTheLossUntilRestored) {
    LPDIRECTDRAWSURFACE7 back = nullptr;
    LPDIRECTDRAWSURFACE7 primary = makeFlipChain(800, 600, 32, &back);
    LPDIRECTDRAWSURFACE7 work = makeSurface(64, 64, PixelLayout::Xrgb8888, false);
    // The loss is due at 5 on a clock that moves only through advanceClock here, so the surface is
    // still good on the next line and lost after the step.
    host.scheduleFault(5, HeadlessFault::loseSurfaces());
    EXPECT_EQ(work->IsLost(), DD_OK);
    host.advanceClock(5);

    DDSURFACEDESC2 d = blankDesc();
    HDC dc = nullptr;
    EXPECT_EQ(work->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(work->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(work->GetDC(&dc), DDERR_SURFACELOST);
    // Source and target are both lost at this point, as the loss struck the flip chain along with
    // the off-screen surface.
    EXPECT_EQ(back->Blt(nullptr, work, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(back->BltFast(0, 0, work, nullptr, 0), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_DONOTWAIT), DDERR_SURFACELOST);
    // Descriptions and formats can still be read.
    EXPECT_EQ(work->GetSurfaceDesc(&d), DD_OK);

    EXPECT_EQ(work->Restore(), DD_OK);
    EXPECT_EQ(work->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    work->Unlock(nullptr);
    // Restoring works surface by surface: work is usable again, but the chain goes on reporting
    // the loss until its primary is restored.
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_DONOTWAIT), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Restore(), DD_OK);  // restores its back buffer with it
    EXPECT_EQ(back->IsLost(), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_DONOTWAIT), DD_OK);
}

TEST_F(DirectDrawLostSurfaceTest, RestoreAllSurfacesRestoresEverySurfaceButNotTheirContents) {
    LPDIRECTDRAWSURFACE7 a = makeSurface(16, 4, PixelLayout::Rgb565);
    LPDIRECTDRAWSURFACE7 b = makeSurface(4, 16, PixelLayout::Xbgr8888);
    // Both surfaces start as all zeros, so a non-zero pixel after the restore shows that the old
    // contents did not survive.
    fillPixels(a, [](int, int) { return DWORD{0}; });
    fillPixels(b, [](int, int) { return DWORD{0}; });
    host.scheduleFault(0, HeadlessFault::loseSurfaces());
    ASSERT_EQ(a->IsLost(), DDERR_SURFACELOST);
    ASSERT_EQ(dd->RestoreAllSurfaces(), DD_OK);
    EXPECT_EQ(a->IsLost(), DD_OK);
    EXPECT_EQ(b->IsLost(), DD_OK);
    bool junkInA = false, junkInB = false;
    // Samples run along the top row of a and down the left column of b, and one non-zero value in
    // four is enough. readPixel also answers non-zero (0xDEADBEEF) when its lock fails, so the
    // IsLost checks above are needed to give these samples meaning.
    for (int x = 0; x < 4; ++x) {
        junkInA |= readPixel(a, x, 0) != 0;
        junkInB |= readPixel(b, 0, x) != 0;
    }
    EXPECT_TRUE(junkInA);
    EXPECT_TRUE(junkInB);
}

TEST_F(DirectDrawLostSurfaceTest, RestoringAnIntactSurfaceKeepsItsPixels) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(4, 4, PixelLayout::Rgb565);
    fillPixels(s, [](int, int) { return DWORD{0x1234}; });
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_EQ(readPixel(s, 3, 3), 0x1234u);
}

TEST_F(DirectDrawLostSurfaceTest, SurfacesMadeAfterTheLossAreNotLost) {
    host.scheduleFault(0, HeadlessFault::loseSurfaces());
    // This step carries out the loss before the surface is made; a loss strikes the surfaces that
    // exist and does not linger for later ones.
    host.advanceClock(1);
    LPDIRECTDRAWSURFACE7 s = makeSurface(4, 4, PixelLayout::Rgb565);
    EXPECT_EQ(s->IsLost(), DD_OK);
}

TEST_F(DirectDrawLostSurfaceTest, SurfacesCannotBeRestoredWhileAnotherProgramHoldsTheDisplay) {
    ASSERT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
    LPDIRECTDRAWSURFACE7 s = makeSurface(4, 4, PixelLayout::Rgb565);
    // The display is held from 10 for 100 units. The first Restore comes at 20 and is refused; the
    // second comes at 120, after the hold has ended.
    host.scheduleFault(10, HeadlessFault::holdDisplay(100));
    host.advanceClock(20);
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    // The refusal has its own code, which tells a caller to try again later, unlike the
    // DDERR_SURFACELOST that asks for a restore.
    EXPECT_EQ(s->Restore(), DDERR_EXCLUSIVEMODEALREADYSET);
    host.advanceClock(100);
    EXPECT_EQ(s->Restore(), DD_OK);
}

TEST_F(DirectDrawLostSurfaceTest, LockWithoutMemorySucceedsOnceWithNoPointer) {
    LPDIRECTDRAWSURFACE7 s = makeSurface(4, 4, PixelLayout::Rgb565);
    // This fault is used up by one lock, so the second Lock below gets real memory.
    host.scheduleFault(0, HeadlessFault::lockWithoutMemory());
    DDSURFACEDESC2 d = blankDesc();
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    // Success does not promise a pointer here, so a caller has to test lpSurface as well as the
    // result. The surface still counts as locked and needs its Unlock.
    EXPECT_EQ(d.lpSurface, nullptr);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_NE(d.lpSurface, nullptr);
    s->Unlock(nullptr);
}

}  // namespace
}  // namespace display_test
