// Shared set-up of the scene tests: a virtual clock and cursor, synthetic pictures, and a clean
// driver and player state around every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/image32.h"
#include "platform/portable/hosts/host.h"
#include "scene/overlay_cycle.h"
#include "scene/scene_driver.h"
#include "shared/decoded_pictures.h"
#include "shared/frame_clock.h"
#include "shared/player_state.h"

namespace scenetest {

// A machine without a performance counter: the millisecond timer is a value the test moves,
// and Sleep moves it by the time slept.
class VirtualClock : public portable::Host {
  public:
    DWORD nowMs = 100000;
    std::vector<DWORD> sleeps;
    bool cursorReadable = true;
    POINT cursor{0, 0};

    LONGLONG counterFrequency() override { return 0; }
    LONGLONG counterTicks() override { return 0; }
    DWORD milliseconds() override { return nowMs; }
    void sleep(DWORD ms) override {
        sleeps.push_back(ms);
        nowMs += ms;
    }
    bool cursorPos(POINT& point) override {
        if (!cursorReadable) return false;
        point = cursor;
        return true;
    }
};

// A picture with structure in every channel, so that moved and blended blocks show.
inline Image32* makePicture(int width, int height, std::uint32_t seed) {
    auto* img = new Image32(width, height, 0);
    std::uint32_t s = seed * 2654435761u + 1u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            s = s * 1103515245u + 12345u;
            const std::uint32_t r = static_cast<std::uint32_t>((x * 255) / (width > 1 ? width - 1 : 1));
            const std::uint32_t g = static_cast<std::uint32_t>((y * 255) / (height > 1 ? height - 1 : 1));
            const std::uint32_t b = (s >> 24) & 0xFF;
            img->row(y)[x] = (r << 16) | (g << 8) | b;
        }
    }
    return img;
}

inline void resetPlayerState() {
    playerState.displayDepth = 0;
    playerState.appActive = 1;
    playerState.overlayOn = 0;
    playerState.lastCursor = POINT{0, 0};
}

class SceneFixture : public testing::Test {
  protected:
    void SetUp() override {
        portable::installHost(&clock);
        FrameClock::calibrate();
        resetSceneDriver();
        resetPlayerState();
        setPictures(745, 550, 720, 540);
    }
    void TearDown() override {
        resetSceneDriver();
        resetPlayerState();
        dropPictures();
        portable::installHost(nullptr);
        FrameClock::calibrate();
    }
    void setPictures(int sceneW, int sceneH, int overlayW, int overlayH) {
        dropPictures();
        scenePicture = makePicture(sceneW + 25, sceneH + 10, 1);
        overlayPicture = makePicture(overlayW, overlayH, 2);
    }
    static void dropPictures() {
        delete scenePicture;
        scenePicture = nullptr;
        delete overlayPicture;
        overlayPicture = nullptr;
    }
    // One frame as the frame composition runs it.
    bool frame() { return advanceScene(preparePictures()); }

    VirtualClock clock;
};

}  // namespace scenetest
