// On the display that holds surfaces as steps, a display surface that a lock leaves all one
// value (the program clears the primary and back buffers of a full screen so) gives its memory
// back and is held as a fill; anything else the lock wrote stays in memory. Either way the
// surface reads back every byte as written.
#include "tests/platform/display_fixture.h"
#include "platform/portable/ddraw/objects.h"

namespace display_test {
namespace {

class ClearedSurfaceTest : public DisplayFixture {
  protected:
    ClearedSurfaceTest() : DisplayFixture(composing()) {}
    static HeadlessConfig composing() {
        HeadlessConfig config;
        config.composeFrames = true;
        config.fullScreenModes = {{64, 32, PixelLayout::Palette8, 60},
                                  {64, 32, PixelLayout::Rgb565, 60},
                                  {64, 32, PixelLayout::Rgb888, 60},
                                  {64, 32, PixelLayout::Xrgb8888, 60}};
        return config;
    }
};

bool inMemory(LPDIRECTDRAWSURFACE7 s) {
    return static_cast<portable::SurfaceObject*>(s)->inMemory();
}

// Every byte of the surface's memory, rows and what lies past their pixels.
std::vector<std::uint8_t> memoryOf(LPDIRECTDRAWSURFACE7 s) {
    DDSURFACEDESC2 d = blankDesc();
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return {};
    const auto* p = static_cast<const std::uint8_t*>(d.lpSurface);
    std::vector<std::uint8_t> bytes(p, p + static_cast<std::size_t>(d.lPitch) * d.dwHeight);
    s->Unlock(nullptr);
    return bytes;
}

TEST_F(ClearedSurfaceTest, ALockThatLeavesOneValueGivesTheMemoryBackAndEveryByteReadsTheSame) {
    struct Case {
        const char* what;
        bool onBack;      // the chain's back buffer, else its front
        bool offscreen;   // an off-screen surface instead: locked every frame, kept in memory
        int oddX, oddY;   // a pixel given another value, or -1
        int paddingRow;   // a row whose first byte past its pixels is set, or -1
        bool heldAsFill;
    };
    const Case cases[] = {
        {"every pixel one value", false, false, -1, -1, -1, true},
        {"every pixel one value on the back buffer", true, false, -1, -1, -1, true},
        {"the last pixel differs", false, false, 63, 31, -1, false},
        {"the first pixel of a row differs", true, false, 0, 17, -1, false},
        {"a byte past a row's pixels is set", false, false, -1, -1, 5, false},
        {"an off-screen surface", false, true, -1, -1, -1, false},
    };
    const int bitsOf[] = {8, 16, 24, 32};
    for (const Case& c : cases)
        for (int bits : bitsOf) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(bits) + " bits");
            TearDown();
            SetUp();
            LPDIRECTDRAWSURFACE7 back = nullptr;
            LPDIRECTDRAWSURFACE7 primary = makeFlipChain(64, 32, bits, &back);
            ASSERT_NE(primary, nullptr);
            LPDIRECTDRAWSURFACE7 s = c.offscreen ? makeSurface(64, 32, PixelLayout::Xrgb8888, false)
                                                 : c.onBack ? back : primary;
            ASSERT_FALSE(inMemory(s));  // made as junk steps

            DDSURFACEDESC2 d = blankDesc();
            ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
            const int bpp = static_cast<int>(d.ddpfPixelFormat.dwRGBBitCount / 8);
            auto* p = static_cast<std::uint8_t*>(d.lpSurface);
            std::memset(p, 0, static_cast<std::size_t>(d.lPitch) * d.dwHeight);
            const DWORD value = 0x00B5A1C7u;  // its low bytes, whatever the pixel size
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x) {
                    const DWORD v = x == c.oddX && y == c.oddY ? value ^ 0x10 : value;
                    for (int i = 0; i < bpp; ++i) p[y * d.lPitch + x * bpp + i] = static_cast<std::uint8_t>(v >> (8 * i));
                }
            if (c.paddingRow >= 0) p[c.paddingRow * d.lPitch + 64 * bpp] = 1;
            const std::vector<std::uint8_t> written(p, p + static_cast<std::size_t>(d.lPitch) * d.dwHeight);
            ASSERT_EQ(s->Unlock(nullptr), DD_OK);

            EXPECT_EQ(inMemory(s), !c.heldAsFill);
            EXPECT_EQ(memoryOf(s), written);
        }
}

}  // namespace
}  // namespace display_test
