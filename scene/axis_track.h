// AxisTrack: one axis of a layer. The region [lo, hi], the block size, the drift (position grows
// by speed px/s), the displacement range [stepMin, stepMax], and the per-instance random phase
// and step of every block, each drawn from its own seeded generator.
#pragma once

#include <cstdint>

#include "image/owned_array.h"

// value brought into [0, period); a negative multiple of the period gives 0. period > 0.
inline int wrapIndex(int value, int period) {
    int result = value;
    if (result < 0) result = period - static_cast<int>((-static_cast<std::int64_t>(result)) % period);
    if (result >= period) result %= period;
    return result;
}

struct AxisTrack {
    OwnedArray<float> phases{1};        // per-instance phase in pixels, 0 .. 65536
    OwnedArray<std::int16_t> steps{1};  // per-instance displacement
    std::uint32_t phaseRng = 0;         // Lcg32 state, read with next32
    std::uint32_t stepRng = 0;          // Lcg32 state, read with next16
    std::uint32_t phaseSeed = 0;
    std::uint32_t stepSeed = 0;
    int first = 0;  // lowest block start: lo - size + 1
    int span = 0;   // number of block starts: hi - lo + size
    int lo = 0;
    int hi = 0;
    double position = 0.0;  // drift in pixels, never wrapped
    double speed = 0.0;     // pixels per second
    int size = 1;
    int stepMin = 0;
    int stepMax = 0;

    void setRange(int low, int high) {
        lo = low;
        hi = high;
    }
    void clampRange(int min, int max) {
        if (lo < min) lo = min;
        if (hi > max) hi = max;
    }
    void advance(double dt, double shift) { position = dt * speed + position - shift; }
    void updateSpan() {
        first = lo - size + 1;
        span = hi - lo + size;
    }
    // Seeds both generators.
    void reseed(std::uint32_t newPhaseSeed, std::uint32_t newStepSeed) {
        phaseSeed = newPhaseSeed;
        stepSeed = newStepSeed;
        phaseRng = newPhaseSeed;
        stepRng = newStepSeed;
    }

    int blockStart(int i) const {
        const double at = static_cast<double>(phases[i]) + position;
        return wrapIndex(static_cast<int>(at), span) + first;  // truncation toward zero
    }
    // The instance's block clipped to [lo, hi]: never empty while lo <= hi.
    void sourceInterval(int i, int& start, int& end) const {
        const int b = blockStart(i);
        start = b < lo ? lo : b;
        end = b + size - 1 > hi ? hi : b + size - 1;
    }
    // Draws a new phase for instance i: next32 / 65536, rounded to float.
    void drawPhase(int i);
    int stepFor(bool redraw, int i);
    // Displaces the source interval [a, b] by step; cuts the destination [da, db] at the region's
    // edge and shrinks the source to match. False when the destination lies wholly outside.
    bool shiftAndClip(int step, int& a, int& b, int& da, int& db) const {
        da = a + step;
        db = b + step;
        if (step > 0) {
            if (da > hi) return false;
            if (db > hi) {
                b -= db - hi;
                db = hi;
            }
        } else if (step < 0) {
            if (db < lo) return false;
            if (da < lo) {
                a += lo - da;
                da = lo;
            }
        }
        return true;
    }

    // Resizes an array to max(count, 1) zero-filled elements; one already of that size is kept.
    // False, with the array unchanged, when memory runs out.
    static bool resizeTo(OwnedArray<float>& a, int count);
    static bool resizeTo(OwnedArray<std::int16_t>& a, int count);
};
