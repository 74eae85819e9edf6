// convertCanvas on canvases of other sizes than the work surface, and the mosaic's last text row,
// called on the live work surface of a running program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "image/image32.h"
#include "present/canvas_conversion.h"
#include "present/offscreen_surface.h"
#include "shared/player_state.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::PixelLayout;
using testing_support::ProgramRun;

// A copy of the 32-bit work surface's pixels, row by row.
std::vector<std::uint32_t> readWorkSurface() {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    std::vector<std::uint32_t> pixels;
    IDirectDrawSurface7* s = playerState.workSurface->surface;
    if (FAILED(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) return pixels;
    pixels.resize(static_cast<std::size_t>(d.dwWidth) * d.dwHeight);
    for (DWORD y = 0; y < d.dwHeight; ++y)
        std::memcpy(&pixels[y * d.dwWidth], static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch, d.dwWidth * 4);
    s->Unlock(nullptr);
    return pixels;
}

// Runs `check` once inside a frame of a 32-bit windowed program.
void withLiveWorkSurface(const std::function<void()>& check) {
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 100));
    bool ran = false;
    run.at(30, [&] {
        ran = true;
        check();
    });
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(ran);
}

std::uint32_t gradient(int x, int y) { return static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF)); }

TEST(ConvertCanvas, ALargerCanvasHasOnlyItsCentreConverted) {
    withLiveWorkSurface([] {
        Image32 big(800, 600, 0);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) big.row(y)[x] = gradient(x, y);
        ASSERT_EQ(convertCanvas(&big), 0);
        const std::vector<std::uint32_t> work = readWorkSurface();
        ASSERT_EQ(work.size(), 720u * 540u);
        int mismatches = 0;
        for (int y = 0; y < 540; ++y)
            for (int x = 0; x < 720; ++x)
                if (work[y * 720 + x] != gradient(x + 40, y + 30)) ++mismatches;
        EXPECT_EQ(mismatches, 0);
    });
}

TEST(ConvertCanvas, ASmallerCanvasLeavesTheRestOfTheSurfaceAsItWas) {
    withLiveWorkSurface([] {
        ASSERT_EQ(convertCanvas(nullptr), 0);  // all zero bytes
        EXPECT_EQ(readWorkSurface(), std::vector<std::uint32_t>(720 * 540, 0));
        Image32 small(100, 50, 0x00123456);
        ASSERT_EQ(convertCanvas(&small), 0);
        const std::vector<std::uint32_t> work = readWorkSurface();
        int inside = 0, outsideTouched = 0;
        for (int y = 0; y < 540; ++y)
            for (int x = 0; x < 720; ++x) {
                const bool placed = x >= 310 && x < 410 && y >= 245 && y < 295;
                if (placed && work[y * 720 + x] == 0x00123456u) ++inside;
                if (!placed && work[y * 720 + x] != 0) ++outsideTouched;
            }
        EXPECT_EQ(inside, 100 * 50);
        EXPECT_EQ(outsideTouched, 0);
    });
}

TEST(ConvertCanvas, TheLastMosaicRowTakesItsTextColourFromTheBottomRow) {
    withLiveWorkSurface([] {
        // 520 rows centred on 540: the last text row starts at canvas row 512, eight rows below
        // would be row 520, so its text colour comes from row 519.
        Image32 canvas(720, 520, 0x00204060);
        for (int x = 0; x < 720; ++x) canvas.row(519)[x] = 0x00FFEE00;
        playerState.displayStyle = 2;
        ASSERT_EQ(convertCanvas(&canvas), 0);
        playerState.displayStyle = 0;
        const std::vector<std::uint32_t> work = readWorkSurface();
        int text = 0, other = 0;
        for (int y = 10 + 512; y < 10 + 512 + 16; ++y)  // the last text row, 16 pixels tall
            for (int x = 0; x < 720; ++x) {
                const std::uint32_t v = work[y * 720 + x];
                if (v == 0x00FFEE00u) ++text;
                else if (v != 0x00204060u) ++other;
            }
        EXPECT_GT(text, 90 * 10);  // every cell shows some text pixels
        EXPECT_EQ(other, 0);
    });
}

}  // namespace
