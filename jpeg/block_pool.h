// The decoder's block pool: 100 slots of raw heap blocks, freed only all at once.
#pragma once

#include <cstddef>

#include "jpeg/jpeg_errors.h"

class JpegBlockPool {
public:
    static constexpr int slotCount = 100;

    JpegBlockPool() = default;
    JpegBlockPool(const JpegBlockPool&) = delete;
    JpegBlockPool& operator=(const JpegBlockPool&) = delete;
    ~JpegBlockPool() { freeAll(); }

    // A zero-filled block of `bytes` usable bytes aligned to 8, or null with `status` set to
    // JpegError::poolFull or JpegError::outOfMemory.
    void* allocate(std::size_t bytes, JpegError::Code& status);

    // As allocate, for the decoder's stages: a block, or the decode fails with the pool's code.
    void* take(std::size_t bytes);

    // Frees every block and empties every slot.
    void freeAll();

    int usedSlots() const;

private:
    void* slots_[slotCount] = {};
};
