// FrameClock: the program's single time source, whole milliseconds as a signed 32-bit value.
// Prefers the performance counter; falls back to the multimedia timer when the counter's
// frequency cannot be read or is not positive. Only differences of two readings mean anything.
#pragma once

#include <cstdint>

class FrameClock {
  public:
    static bool hasCounter;
    static double microsecondsPerTick;

    // Reads the counter frequency and chooses the source.
    static void calibrate();
    // The counter in microseconds, or 0.0 when there is no counter.
    static double nowMicroseconds();
    // The current time in milliseconds (low 32 bits; wraps).
    static std::int32_t nowMs();
};

// later - earlier in 32-bit arithmetic (right across a wrap).
inline std::int32_t differenceMs(std::int32_t later, std::int32_t earlier) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
}

// later - earlier, negative differences clamped to 0.
inline std::int32_t elapsedMs(std::int32_t later, std::int32_t earlier) {
    const std::int32_t d = differenceMs(later, earlier);
    return d > 0 ? d : 0;
}

// A phase or measuring interval that began at `start` while the clock now reads `now`: when the
// difference is negative - the clock went back, or a pause of 2^31 ms or more (a minimised window,
// an open box) wrapped it - the phase starts again at `now`, instead of standing still until the
// difference turns positive again up to 24.8 days later. True when it restarted.
inline bool restartIfBehind(std::int32_t now, std::int32_t& start) {
    if (differenceMs(now, start) >= 0) return false;
    start = now;
    return true;
}
