// The decoder's block pool: 100 slots of raw heap blocks, freed only all at once.
#pragma once

#include <cstddef>
#include <cstdint>

class JpegBlockPool {
public:
    static constexpr int slotCount = 100;

    JpegBlockPool() = default;
    JpegBlockPool(const JpegBlockPool&) = delete;
    JpegBlockPool& operator=(const JpegBlockPool&) = delete;
    ~JpegBlockPool() { freeAll(); }

    // A zero-filled block of `bytes` usable bytes aligned to 8, or null with `status` set to
    // the pool-full (-221) or out-of-memory (-233) code.
    void* allocate(std::size_t bytes, std::int32_t& status);

    // Frees every block and empties every slot.
    void freeAll();

    int usedSlots() const;

private:
    void* slots_[slotCount] = {};
};
