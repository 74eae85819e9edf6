/*
 * Owns and fills the pixel array behind a picture. Constructors and factories go through allocate,
 * which sets the size once the array is there, so the other methods can loop over pixelCount
 * without testing the pointer for an empty image. Bulk copies need equal sizes, and the dither
 * step changes pixels in place while threading the generator state through its return value.
 */
#include "image/image32.h"

#include <cstring>
#include <new>

#include "image/lcg32.h"

namespace {
constexpr std::uint32_t colourMask = 0xFFFFFFu;  // the top byte of a pixel is always zero

std::uint32_t clampChannel(int v) {
    return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
}  // namespace

// The result of allocate is dropped here; a refusal shows as a 0 x 0 image, whereas create reports
// it as null.
Image32::Image32(std::int32_t w, std::int32_t h, std::uint32_t colour) {
    allocate(w, h, colour);
}

Image32::Image32(const Image32& other) {
    allocate(other.width, other.height, 0);
    // If the allocation was refused, the sizes differ and this copies nothing.
    copyFrom(other);
}

Image32::~Image32() {
    delete[] pixels;
    pixels = nullptr;
}

Image32* Image32::create(std::int32_t w, std::int32_t h, std::uint32_t colour) {
    auto* made = new (std::nothrow) Image32;
    if (made && made->allocate(w, h, colour)) return made;
    delete made;
    return nullptr;
}

Image32* Image32::createCopy(const Image32& other) {
    Image32* made = create(other.width, other.height, 0);
    if (made) made->copyFrom(other);
    return made;
}

bool Image32::allocate(std::int32_t w, std::int32_t h, std::uint32_t colour) {
    // The old array goes first and the image is marked empty, so a refusal below leaves a
    // consistent state.
    delete[] pixels;
    pixels = nullptr;
    width = 0;
    height = 0;
    // A negative size is treated as empty.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    // The product is taken in 64 bits: 65536 x 65536 would overflow 32.
    const std::int64_t count = static_cast<std::int64_t>(w) * h;
    if (count > 0) {
        pixels = new (std::nothrow) std::uint32_t[static_cast<std::size_t>(count)];
        if (!pixels) return false;
    }
    // A 5 x 0 image succeeds with width 5 and null pixels. Size must be set before fill, which
    // counts pixels from it.
    width = w;
    height = h;
    fill(colour);
    return true;
}

std::uint32_t Image32::fill(std::uint32_t colour) {
    colour &= colourMask;
    const std::int64_t count = pixelCount();
    for (std::int64_t i = 0; i < count; ++i) pixels[i] = colour;
    return colour;
}

void Image32::copyFrom(const Image32& other) {
    if (&other == this) return;
    // Equal counts are not enough: 2 x 8 and 4 x 4 have different rows.
    if (other.width != width || other.height != height) return;
    const std::int64_t count = pixelCount();
    if (count > 0) std::memcpy(pixels, other.pixels, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

// Values are stored unmasked, so a clear top byte is up to the caller.
void Image32::setPixels(const std::uint32_t* source) {
    const std::int64_t count = pixelCount();
    if (count > 0 && source)
        std::memcpy(pixels, source, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

std::uint32_t Image32::addDitherNoise(std::int32_t channelBits, std::uint32_t state) {
    // Eight or more dropped bits leave no noise; pixels and state stay unchanged.
    if (channelBits <= -8) return state;
    if (channelBits > 0) channelBits = 0;
    const int s = -channelBits;                 // 0..7 dropped bits of the noise byte
    const int half = ((1 << (8 - s)) - 1) / 2;  // centres the noise on zero
    const std::int64_t count = pixelCount();
    for (std::int64_t i = 0; i < count; ++i) {
        // For channelBits = -5, s is 5 and half is 3, so the offset runs from -3 to 4, spanning
        // the 8 levels of one 5-bit step.
        const int n = static_cast<int>(Lcg32::next8(state) >> s) - half;
        const std::uint32_t p = pixels[i];
        // The three channels share n, so the noise has no tint; clamping stops 254 + 4 from
        // wrapping.
        const std::uint32_t r = clampChannel(static_cast<int>((p >> 16) & 0xFF) + n);
        const std::uint32_t g = clampChannel(static_cast<int>((p >> 8) & 0xFF) + n);
        const std::uint32_t b = clampChannel(static_cast<int>(p & 0xFF) + n);
        pixels[i] = (r << 16) | (g << 8) | b;
    }
    return state;
}
