// What tavrelle-render says on standard error while it runs: a progress line, redrawn in place
// during a long run, and whole lines (message box texts, problems) that first take the progress
// line away so the two never mix. By default the line is drawn only when standard error is a
// terminal; it can be forced on (a log that keeps the carriage returns) or off.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/win32.h"

namespace render {

class ProgressLine {
public:
    enum class Mode : std::uint8_t { Auto, On, Off };

    // The goal of the run, for the line to say how far it has come: a number of frames or a
    // clock time.
    ProgressLine(Mode mode, std::uint64_t frameGoal, std::optional<DWORD> clockGoalMs, std::FILE* out = stderr);

    // Redraws the line, at most a few times a second and only once the run has taken a second.
    void update(std::uint64_t framesPresented, DWORD clockMs);
    // A whole line of text (no newline needed), with the progress line taken away first.
    void say(const std::string& line);
    // The run is over: the last state stays on the screen, followed by a newline.
    void finish();

    bool enabled() const { return enabled_; }

private:
    using Clock = std::chrono::steady_clock;
    void draw(std::uint64_t framesPresented, DWORD clockMs);
    void erase();

    bool enabled_;
    std::uint64_t frameGoal_;
    std::optional<DWORD> clockGoalMs_;
    std::FILE* out_;
    Clock::time_point started_;
    Clock::time_point lastDrawn_{};
    std::size_t shownWidth_ = 0;  // characters of the line now on the screen; 0: none
    std::uint64_t lastFrames_ = 0;
    DWORD lastClockMs_ = 0;
};

}  // namespace render
