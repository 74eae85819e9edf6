// InstanceWalk: the per-step constants of one axis for walking a layer's instances fast. The
// block start wrapIndex(trunc(phase + position), span) + first is formed exactly as the track
// does it; only the modulo is taken by multiplying with a precomputed inverse of the span. The
// steps are forced inline: they run tens of thousands of times per layer and step.
#pragma once

#include <cstdint>

#include "scene/axis_track.h"

class InstanceWalk {
  public:
    explicit InstanceWalk(const AxisTrack& t)
        : phases_(t.phases.data()),
          position_(t.position),
          first_(t.first),
          span_(static_cast<std::uint32_t>(t.span)),
          inverse_(~std::uint64_t{0} / static_cast<std::uint32_t>(t.span) + 1),
          lo_(t.lo),
          hi_(t.hi),
          size_(t.size) {}

    // value mod span for 0 <= value < 2^32 (exact for every 32-bit value and divisor).
    [[gnu::always_inline]] std::uint32_t mod(std::uint32_t value) const {
        const std::uint64_t low = inverse_ * value;
        return static_cast<std::uint32_t>((static_cast<unsigned __int128>(low) * span_) >> 64);
    }
    [[gnu::always_inline]] int wrap(int value) const {
        if (value >= 0) return static_cast<int>(mod(static_cast<std::uint32_t>(value)));
        const std::uint32_t r = mod(static_cast<std::uint32_t>(-static_cast<std::int64_t>(value)));
        return r == 0 ? 0 : static_cast<int>(span_ - r);
    }
    [[gnu::always_inline]] int blockStart(int i) const {
        return wrap(static_cast<int>(static_cast<double>(phases_[i]) + position_)) + first_;
    }
    [[gnu::always_inline]] void sourceInterval(int i, int& start, int& end) const {
        const int b = blockStart(i);
        const int e = b + size_ - 1;
        start = b < lo_ ? lo_ : b;
        end = e > hi_ ? hi_ : e;
    }

    // AxisTrack::shiftAndClip without branches on the step's sign. With a in [lo, hi] a positive
    // step can only cut the end and a negative one only the start, so both cuts may be applied.
    [[gnu::always_inline]] bool shiftAndClip(int step, int& a, int& b, int& da, int& db) const {
        da = a + step;
        db = b + step;
        const bool ok = da <= hi_ && db >= lo_;
        const int cutEnd = db > hi_ ? db - hi_ : 0;
        const int cutStart = da < lo_ ? lo_ - da : 0;
        b -= cutEnd;
        db -= cutEnd;
        a += cutStart;
        da += cutStart;
        return ok;
    }

  private:
    const float* phases_;
    double position_;
    int first_;
    std::uint32_t span_;
    std::uint64_t inverse_;
    int lo_;
    int hi_;
    int size_;
};
