/*
 * Builds the 64 fixed-point scale factors once, on first use, and multiplies each into a
 * quantisation value, so that the inverse DCT needs no scaling pass of its own.
 */
#include "jpeg/quant_scaling.h"

#include <cmath>
#include <numbers>

namespace {

struct ScaleTable {
    std::int32_t factor[64];
    ScaleTable() {
        auto f = [](int i) { return i == 0 ? 1.0 : std::numbers::sqrt2 * std::cos(i * std::numbers::pi / 16.0); };
        for (int z = 0; z < 64; ++z) {
            factor[z] = static_cast<std::int32_t>(std::lround(16384.0 * f(z / 8) * f(z % 8)));
        }
    }
};

const ScaleTable& scaleTable() {
    static const ScaleTable table;
    return table;
}

}  // namespace

std::int32_t aanScaleFactor(int naturalIndex) {
    return scaleTable().factor[naturalIndex];
}

std::int16_t scaledQuantEntry(std::uint32_t value, int naturalIndex) {
    const std::int64_t product = static_cast<std::int64_t>(value) * aanScaleFactor(naturalIndex) + 2048;
    // The scale's 14 fraction bits drop to 2: value 16 at index 0 gives (262144 + 2048) >> 12 =
    // 64.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(product >> 12));
}
