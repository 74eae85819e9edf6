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

// later - earlier in 32-bit arithmetic (right across a wrap), negative differences clamped to 0.
inline std::int32_t elapsedMs(std::int32_t later, std::int32_t earlier) {
    const std::int32_t d =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
    return d > 0 ? d : 0;
}
