/*
 * Measures the average time per frame over intervals of at least infoIntervalMs and draws it with
 * the display's details. State lives in infoLine between calls: each call without reset counts one
 * frame, and when the interval is full the text is rebuilt and the count starts again. Between
 * rebuilds the stored text is redrawn unchanged.
 */
#include "shell/info_line.h"

#include "present/offscreen_surface.h"
#include "scene/scene_driver.h"
#include "shared/frame_clock.h"
#include "shared/player_state.h"

InfoLine infoLine;

namespace {
constexpr int infoTextX = 4;
constexpr int infoTextY = 4;
constexpr COLORREF infoBackground = 0;          // black
constexpr COLORREF infoForeground = 0x00FFFFFF;  // white
}  // namespace

void formatInfoLine(char* buffer, int width, int height, int depth, bool standard, int averageMs, int renderMs) {
    formatText(buffer, "%ix%i %i bpp%c  %i  %i ms  ", width, height, depth, standard ? '!' : '?', averageMs,
               renderMs);
}

HRESULT updateInfoLine(bool reset) {
    if (!infoLine.started) {
        infoLine.started = true;
        infoLine.intervalStart = FrameClock::nowMs();
    }
    if (playerState.infoLineOn == 0) return 0;
    if (reset) {
        // The old text is kept, so it shows again until the first new interval is full.
        infoLine.intervalStart = FrameClock::nowMs();
        infoLine.frameCount = 0;
        return 0;
    }
    ++infoLine.frameCount;
    const std::int32_t now = FrameClock::nowMs();
    // A clock behind the interval start begins a fresh interval, as switching the line on does.
    if (restartIfBehind(now, infoLine.intervalStart)) infoLine.frameCount = 0;
    const std::int32_t elapsed = elapsedMs(now, infoLine.intervalStart);
    if (elapsed >= infoIntervalMs) {
        // Whole-number division drops the fraction: 500 ms over 33 frames gives 15.
        formatInfoLine(infoLine.text, playerState.displayWidth, playerState.displayHeight, playerState.displayDepth,
                       playerState.converter.isStandard(), elapsed / infoLine.frameCount, SceneDriver::renderMs);
        // The clock is read again so that formatting time stays out of the next interval.
        infoLine.intervalStart = FrameClock::nowMs();
        infoLine.frameCount = 0;
    }
    if (!playerState.workSurface) return E_POINTER;
    return playerState.workSurface->drawText(nullptr, infoLine.text, infoTextX, infoTextY, infoBackground,
                                             infoForeground);
}
