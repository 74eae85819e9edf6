// Lcg32: the 32-bit linear congruential generator behind all visual randomness. The state is a
// plain word owned by its user; every draw steps it (x = x * 1686629717 + 907633385 mod 2^32) and
// reads out the new state: all 32 bits, the top 16 or the top 8.
#pragma once

#include <cstdint>

struct Lcg32 {
    static constexpr std::uint32_t multiplier = 1686629717u;
    static constexpr std::uint32_t increment = 907633385u;

    static std::uint32_t step(std::uint32_t& state) {
        state = state * multiplier + increment;
        return state;
    }
    static std::uint32_t next32(std::uint32_t& state) { return step(state); }
    static std::uint32_t next16(std::uint32_t& state) { return step(state) >> 16; }
    static std::uint32_t next8(std::uint32_t& state) { return step(state) >> 24; }
};
