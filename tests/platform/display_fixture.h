// A headless display installed for one test, a DirectDraw object on it, and small helpers to
// make surfaces and read and write their pixels through Lock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/portable/hosts/headless/headless.h"
#include "platform/win32.h"

namespace display_test {

using portable::DisplayMode;
using portable::HeadlessConfig;
using portable::HeadlessFault;
using portable::HeadlessHost;
using portable::PixelLayout;

// An invented handle that is passed around but names no real window. It is the same value on each
// call, so the cooperative level, the clipper and GetDC all speak of one window.
inline HWND fakeWindow() {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5150));
}

// Zeroes the whole record, unions and padding included, then fills in dwSize, without which the
// calls answer DDERR_INVALIDPARAMS.
inline DDSURFACEDESC2 blankDesc() {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    return d;
}

inline DDPIXELFORMAT formatOf(PixelLayout layout) {
    DDPIXELFORMAT f{};
    f.dwSize = sizeof f;
    // The palette layout carries DDPF_RGB as well as its own flag, so code that tests for the
    // palette must look at DDPF_PALETTEINDEXED8.
    f.dwFlags = layout == PixelLayout::Palette8 ? (DDPF_RGB | DDPF_PALETTEINDEXED8) : DDPF_RGB;
    f.dwRGBBitCount = static_cast<DWORD>(portable::bitsPerPixel(layout));
    portable::channelMasks(layout, f.dwRBitMask, f.dwGBitMask, f.dwBBitMask);
    return f;
}

// Order matters over the life of a test: the host is installed before the DirectDraw object is
// made on it, and teardown goes the other way, surfaces first, then the object, then the host.
// Surfaces from the make helpers belong to the fixture, so a test must not release them itself.
class DisplayFixture : public ::testing::Test {
  protected:
    // With no argument the desktop is the 1024 x 768, 32-bit one that
    // DeviceCapsDescribeTheScreenAndSurfaces expects; a derived class passes its own config to
    // change it.
    explicit DisplayFixture(HeadlessConfig config = {}) : host(std::move(config)) {}

    void SetUp() override {
        portable::installHost(&host);
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks dd before releasing it.
        ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&dd), IID_IDirectDraw7, nullptr),
                  DD_OK);
    }

    void TearDown() override {
        for (auto* s : owned) s->Release();
        owned.clear();
        if (dd) dd->Release();
        dd = nullptr;
        portable::installClientAreaQuery(nullptr);
        portable::installHost(nullptr);
    }

    // An off-screen surface of `layout` (or the display's format with `withFormat` false).
    LPDIRECTDRAWSURFACE7 makeSurface(int width, int height, PixelLayout layout, bool withFormat = true,
                                     DWORD caps = 0) {
        DDSURFACEDESC2 d = blankDesc();
        // DDSD_PIXELFORMAT decides whether the format field counts. Without it `layout` is ignored
        // and the surface follows the current display mode.
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (withFormat ? DDSD_PIXELFORMAT : 0);
        d.dwWidth = static_cast<DWORD>(width);
        d.dwHeight = static_cast<DWORD>(height);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | caps;
        if (withFormat) d.ddpfPixelFormat = formatOf(layout);
        LPDIRECTDRAWSURFACE7 s = nullptr;
        const HRESULT hr = dd->CreateSurface(&d, &s, nullptr);
        // EXPECT and not ASSERT, because GoogleTest's fatal checks can be used only in functions
        // that return void. The helper goes on after a failure, so the null test below is needed.
        EXPECT_EQ(hr, DD_OK);
        if (s) owned.push_back(s);
        return s;
    }

    // The windowed set-up: normal level, a primary with a clipper for the window.
    LPDIRECTDRAWSURFACE7 makeWindowedPrimary() {
        EXPECT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC2 d = blankDesc();
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        LPDIRECTDRAWSURFACE7 primary = nullptr;
        EXPECT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
        if (!primary) return nullptr;
        owned.push_back(primary);
        LPDIRECTDRAWCLIPPER clipper = nullptr;
        EXPECT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
        EXPECT_EQ(clipper->SetHWnd(0, fakeWindow()), DD_OK);
        EXPECT_EQ(primary->SetClipper(clipper), DD_OK);
        // The primary holds its own reference to the clipper after SetClipper, so this one can be
        // dropped at once.
        clipper->Release();
        return primary;
    }

    // The full-screen set-up: exclusive level, a mode, a flip chain; `back` gets the back buffer.
    LPDIRECTDRAWSURFACE7 makeFlipChain(int width, int height, int bits, LPDIRECTDRAWSURFACE7* back) {
        // The level comes first, as a flip chain is refused without exclusive mode. The mode comes
        // before CreateSurface because the chain takes its size and depth from it and the
        // description names neither.
        EXPECT_EQ(dd->SetCooperativeLevel(fakeWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        EXPECT_EQ(dd->SetDisplayMode(width, height, bits, 0, 0), DD_OK);
        DDSURFACEDESC2 d = blankDesc();
        d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        d.dwBackBufferCount = 1;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        LPDIRECTDRAWSURFACE7 primary = nullptr;
        EXPECT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
        if (!primary) return nullptr;
        owned.push_back(primary);
        DDSCAPS2 caps{};
        // The back buffer is found by its capability among the surfaces attached to the primary.
        caps.dwCaps = DDSCAPS_BACKBUFFER;
        EXPECT_EQ(primary->GetAttachedSurface(&caps, back), DD_OK);
        return primary;
    }

    HeadlessHost host;
    LPDIRECTDRAW7 dd = nullptr;
    std::vector<LPDIRECTDRAWSURFACE7> owned;  // released (in order) at the end of the test
};

// Reads the native value of pixel (x, y) through a lock.
inline DWORD readPixel(LPDIRECTDRAWSURFACE7 s, int x, int y) {
    DDSURFACEDESC2 d = blankDesc();
    // The marker for a failed lock cannot be mistaken for a pixel of 8, 16 or 24 bits, whose
    // values are smaller.
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return 0xDEADBEEF;
    const int bpp = static_cast<int>(d.ddpfPixelFormat.dwRGBBitCount / 8);
    const auto* p = static_cast<const std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * bpp;
    DWORD v = 0;
    // Bytes are joined lowest first, so 00 FD in a 16-bit surface reads as 0xFD00 whatever the
    // byte order of the machine.
    for (int i = 0; i < bpp; ++i) v |= static_cast<DWORD>(p[i]) << (8 * i);
    s->Unlock(nullptr);
    return v;
}

// Fills the whole surface through a lock, each pixel from `valueAt(x, y)`.
template <typename ValueAt>
inline void fillPixels(LPDIRECTDRAWSURFACE7 s, ValueAt valueAt) {
    DDSURFACEDESC2 d = blankDesc();
    // On failure this leaves only fillPixels; the calling test carries on with its surface
    // unfilled.
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    const int bpp = static_cast<int>(d.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < d.dwHeight; ++y) {
        auto* row = static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch;
        for (DWORD x = 0; x < d.dwWidth; ++x) {
            const DWORD v = valueAt(static_cast<int>(x), static_cast<int>(y));
            // Only the low bytes that fit the pixel are written: 0x123456 becomes 56 34 12 in a
            // 24-bit surface, and higher bytes of the value are dropped.
            for (int i = 0; i < bpp; ++i) row[x * bpp + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    s->Unlock(nullptr);
}

inline const char* layoutName(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Palette8:
            return "Palette8";
        case PixelLayout::Rgb555:
            return "Rgb555";
        case PixelLayout::Rgb565:
            return "Rgb565";
        case PixelLayout::Rgb888:
            return "Rgb888";
        case PixelLayout::Xrgb8888:
            return "Xrgb8888";
        case PixelLayout::Xbgr8888:
            return "Xbgr8888";
    }
    return "?";
}

// A layout added here joins both parameterised suites and needs a name in layoutName as well.
constexpr PixelLayout everyLayout[] = {PixelLayout::Palette8, PixelLayout::Rgb555,   PixelLayout::Rgb565,
                                       PixelLayout::Rgb888,   PixelLayout::Xrgb8888, PixelLayout::Xbgr8888};

}  // namespace display_test
