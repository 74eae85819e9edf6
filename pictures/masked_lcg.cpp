/*
 * Derives a generator from its state width alone and XORs its output over a buffer. unscramble
 * checks its arguments, has init set the mask and constants, then puts the seed in as the state
 * and steps once per byte.
 */
#include "pictures/masked_lcg.h"

#include <cmath>

namespace {

constexpr std::uint32_t minimumWidth = 1;
constexpr std::uint32_t maximumWidth = 32;

std::uint32_t clampWidth(std::uint32_t width) {
    if (width < minimumWidth) return minimumWidth;
    if (width > maximumWidth) return maximumWidth;
    return width;
}

}  // namespace

LcgParameters deriveLcgParameters(std::uint32_t width) {
    width = clampWidth(width);
    double a = 1.0;  // 2^(width - 1), by doubling
    for (std::uint32_t i = 1; i < width; ++i) a += a;

    const double quarterPi = std::atan(1.0);
    const auto t1 = static_cast<std::uint32_t>(a * quarterPi * 0.125 + 0.5);
    const auto t2 = static_cast<std::uint32_t>((0.5 - std::sqrt(3.0) * (1.0 / 6.0)) * a + 0.5);

    LcgParameters p;
    // Width 8 gives a = 128, t1 = 13 and t2 = 27, so multiplier 109 and increment 55. A multiplier
    // of 5 modulo 8 with an odd increment makes the state visit all 2^width values before
    // repeating.
    p.multiplier = 8u * t1 + 5u;
    p.increment = 2u * t2 + 1u;
    return p;
}

void MaskedLcg::init(std::uint32_t requestedWidth) {
    width = clampWidth(requestedWidth);
    const LcgParameters p = deriveLcgParameters(width);
    // The clamp to at least 1 keeps this shift below 32, where it would be undefined.
    mask = 0xFFFFFFFFu >> (32u - width);
    multiplier = p.multiplier & mask;
    increment = p.increment & mask;
    shift8 = width > 8 ? width - 8 : 0;
    state = 1;
}

bool unscramble(std::uint8_t* buffer, std::int32_t length, std::uint32_t seed, std::int32_t width) {
    if (buffer == nullptr || length < 0) return false;
    if (width < static_cast<std::int32_t>(minimumWidth) || width > static_cast<std::int32_t>(maximumWidth))
        return false;

    MaskedLcg lcg;
    lcg.init(static_cast<std::uint32_t>(width));
    // Must follow init, which sets the mask and resets the state to 1.
    lcg.state = seed & lcg.mask;
    for (std::int32_t i = 0; i < length; ++i) {
        lcg.step();
        buffer[i] ^= lcg.keystreamByte();
    }
    return true;
}
