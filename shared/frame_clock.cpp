/*
 * Scales performance-counter ticks to microseconds and milliseconds, using a source choice and
 * scale that calibrate keeps in statics.
 */
#include "shared/frame_clock.h"

#include "platform/win32.h"

bool FrameClock::hasCounter = false;
double FrameClock::microsecondsPerTick = 0.0;

void FrameClock::calibrate() {
    hasCounter = false;
    LARGE_INTEGER frequency{};
    if (QueryPerformanceFrequency(&frequency)) hasCounter = true;
    const double ticksPerSecond = static_cast<double>(static_cast<std::int64_t>(frequency.QuadPart));
    if (!(ticksPerSecond > 0.0)) {
        hasCounter = false;
        return;
    }
    // At 10,000,000 ticks per second, one tick is 0.1 microseconds.
    microsecondsPerTick = 1000000.0 / ticksPerSecond;
}

double FrameClock::nowMicroseconds() {
    if (!hasCounter) calibrate();
    if (!hasCounter) return 0.0;
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return static_cast<double>(static_cast<std::int64_t>(count.QuadPart)) * microsecondsPerTick;
}

std::int32_t FrameClock::nowMs() {
    // No calibration is tried here, so the multimedia timer answers until another call has found a
    // counter.
    if (hasCounter) {
        const auto ms = static_cast<std::int64_t>(nowMicroseconds() * 0.001);
        // Narrowing through unsigned types keeps the low 32 bits: 2^31 ms becomes -2^31.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
    }
    return static_cast<std::int32_t>(timeGetTime());
}
