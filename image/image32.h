// Image32: the program's only picture type. width x height pixels 0x00RRGGBB in one row-major
// array (row stride = width); the top byte of every pixel is kept at zero. A pixel array that
// cannot be had leaves the image empty (0 x 0), never half made: the owning sites make their
// images through create and createCopy, which hand out a whole image or none.
#pragma once

#include <cstdint>

class Image32 {
  public:
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t* pixels = nullptr;  // owned; null only while the image is empty

    Image32() = default;
    Image32(std::int32_t w, std::int32_t h, std::uint32_t colour);
    Image32(const Image32& other);
    Image32& operator=(const Image32&) = delete;
    ~Image32();

    // A new image of w x h pixels filled with colour, or a copy of `other`; null when the memory
    // for the image or its pixels is refused.
    static Image32* create(std::int32_t w, std::int32_t h, std::uint32_t colour);
    static Image32* createCopy(const Image32& other);

    // Frees the old array, allocates w x h pixels and fills them with colour. False when the
    // memory is refused: the image is then empty.
    bool allocate(std::int32_t w, std::int32_t h, std::uint32_t colour);
    // Stores colour (top byte cleared) into every pixel; returns the stored colour.
    std::uint32_t fill(std::uint32_t colour);
    // Copies all pixels of an image of the same size; anything else is left alone.
    void copyFrom(const Image32& other);
    // Copies width x height values from a raw array holding at least that many.
    void setPixels(const std::uint32_t* source);
    // Adds one random grey offset per pixel spanning one quantisation step of a display that
    // keeps -channelBits bits per channel; returns the advanced generator state.
    std::uint32_t addDitherNoise(std::int32_t channelBits, std::uint32_t state);

    std::int64_t pixelCount() const { return static_cast<std::int64_t>(width) * height; }
    std::uint32_t* row(std::int32_t y) { return pixels + static_cast<std::int64_t>(y) * width; }
    const std::uint32_t* row(std::int32_t y) const { return pixels + static_cast<std::int64_t>(y) * width; }
};
