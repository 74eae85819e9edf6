#include "scene/lut_coverage.h"

#include "image/image32.h"
#include "scene/layer_modifier.h"
#include "scene/layer_rendering.h"

bool LutCoverage::begin(const LutModifier& lut, int instances, int x0, int y0, int x1, int y1) {
    // Counts are kept in 16 bits: exact while fewer blocks exist than that can hold.
    if (instances >= 65535 || x1 < x0 || y1 < y0) return false;
    if (lut.lutRed.count() != 256 || lut.lutGreenBlue.count() != 65536) return false;

    if (powers_.count() == 0) powers_.resize((cachedLevels + 1) * 768);
    std::uint8_t* identity = level(0);
    std::uint8_t* once = level(1);
    for (int v = 0; v < 256; ++v) {
        identity[v] = identity[256 + v] = identity[512 + v] = static_cast<std::uint8_t>(v);
        const std::int32_t r = lut.lutRed[v];
        if ((static_cast<std::uint32_t>(r) & ~0xFF0000u) != 0) return false;  // red must stay red
        once[v] = static_cast<std::uint8_t>(r >> 16);
        once[256 + v] = static_cast<std::uint8_t>(lut.lutGreenBlue[v * 256] >> 8);
        once[512 + v] = static_cast<std::uint8_t>(lut.lutGreenBlue[v] & 0xFF);
    }
    // Every green-blue entry must be its green part and its blue part side by side.
    std::uint16_t blue[256];
    for (int v = 0; v < 256; ++v) blue[v] = once[512 + v];
    const std::uint16_t* gb = lut.lutGreenBlue.data();
    for (int g = 0; g < 256; ++g, gb += 256) {
        const std::uint16_t high = static_cast<std::uint16_t>(once[256 + g] << 8);
        std::uint16_t differ = 0;
        for (int b = 0; b < 256; ++b) differ |= static_cast<std::uint16_t>(gb[b] ^ (high | blue[b]));
        if (differ != 0) return false;
    }
    builtLevels_ = 1;

    x0_ = x0;
    y0_ = y0;
    width_ = x1 - x0 + 1;
    height_ = y1 - y0 + 1;
    const std::int64_t needed = static_cast<std::int64_t>(width_ + 1) * height_;
    if (needed > counts_.count()) counts_.resize(static_cast<int>(needed));
    return true;
}

void LutCoverage::extendTo(int k) {
    const int top = k < cachedLevels ? k : cachedLevels;
    const std::uint8_t* once = level(1);
    for (int n = builtLevels_ + 1; n <= top; ++n) {
        const std::uint8_t* prev = level(n - 1);
        std::uint8_t* next = level(n);
        for (int c = 0; c < 768; c += 256)
            for (int v = 0; v < 256; ++v) next[c + v] = once[c + prev[c + v]];
    }
    if (top > builtLevels_) builtLevels_ = top;
}

std::uint32_t LutCoverage::lookUp(std::uint32_t p, int k) {
    if (k > builtLevels_) extendTo(k);
    int r = static_cast<int>((p >> 16) & 0xFF);
    int g = static_cast<int>((p >> 8) & 0xFF);
    int b = static_cast<int>(p & 0xFF);
    const int cached = k < cachedLevels ? k : cachedLevels;
    const std::uint8_t* t = level(cached);
    r = t[r];
    g = t[256 + g];
    b = t[512 + b];
    const std::uint8_t* once = level(1);
    for (int n = cached; n < k; ++n) {  // beyond the cached powers: one application at a time
        r = once[r];
        g = once[256 + g];
        b = once[512 + b];
    }
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

void LutCoverage::apply(Image32& target, const Image32& read, bool compound) {
    extendTo(compound ? cachedLevels : 1);
    const int stride = width_ + 1;
    const int width = width_;
    const std::uint8_t* powers = powers_.data();
    for (int y = 0; y < height_; ++y) {
        std::uint16_t* counts = counts_.data() + y * stride;
        std::uint32_t* out = target.row(y0_ + y) + x0_;
        const std::uint32_t* in = read.row(y0_ + y) + x0_;
        std::uint16_t k = 0;
        for (int x = 0; x < width; ++x) {
            k = static_cast<std::uint16_t>(k + counts[x]);
            counts[x] = 0;
            if (k == 0) continue;
            const int times = compound ? k : 1;
            const std::uint32_t p = in[x];
            if (times > cachedLevels) {
                out[x] = lookUp(p, times);
                continue;
            }
            const std::uint8_t* t = powers + times * 768;
            out[x] = (static_cast<std::uint32_t>(t[(p >> 16) & 0xFF]) << 16) |
                     (static_cast<std::uint32_t>(t[256 + ((p >> 8) & 0xFF)]) << 8) | t[512 + (p & 0xFF)];
        }
        counts[width] = 0;
    }
}
