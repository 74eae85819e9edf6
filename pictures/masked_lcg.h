// The keystream that scrambles the embedded pictures: a linear congruential generator of 1 to 32
// state bits whose top byte (or whole state, below 8 bits) is XORed into each resource byte.
#pragma once

#include <cstdint>

struct LcgParameters {
    std::uint32_t multiplier = 0;  // a: always 5 modulo 8
    std::uint32_t increment = 0;   // c: always odd
};

// Multiplier and increment for a generator of `width` state bits (clamped to 1..32), derived in
// double precision: a = 8 * round(2^(w-1) * pi/32) + 5, c = 2 * floor((1/2 - sqrt(3)/6) * 2^(w-1) + 1/2) + 1.
LcgParameters deriveLcgParameters(std::uint32_t width);

struct MaskedLcg {
    std::uint32_t width;       // w, number of state bits, 1..32
    std::uint32_t mask;        // 2^w - 1
    std::uint32_t shift8;      // w - 8 when w > 8, else 0: where the keystream byte sits in the state
    std::uint32_t state;       // x, never wider than w bits
    std::uint32_t multiplier;  // a, masked to w bits
    std::uint32_t increment;   // c, masked to w bits

    // Prepares the generator for `width` bits (taken as unsigned and clamped to 1..32), state 1.
    void init(std::uint32_t requestedWidth);
    // x = (a * x + c) AND mask, taken modulo 2^32 before the mask.
    void step() { state = (multiplier * state + increment) & mask; }
    std::uint8_t keystreamByte() const { return static_cast<std::uint8_t>(state >> shift8); }
};

// XORs the buffer in place with the keystream of (seed, width); the same call scrambles and
// unscrambles. Refuses a null buffer, a negative length or a width outside 1..32.
bool unscramble(std::uint8_t* buffer, std::int32_t length, std::uint32_t seed, std::int32_t width);
