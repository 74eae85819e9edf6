/*
 * Hands out zeroed, 8-aligned heap blocks and remembers each in the first empty slot until
 * freeAll. allocate reports a refusal through status, while take turns it into a decode failure.
 */
#include "jpeg/block_pool.h"

#include <cstdint>
#include <cstdlib>

#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_errors.h"

void* JpegBlockPool::allocate(std::size_t bytes, JpegError::Code& status) {
    int slot = 0;
    while (slot < slotCount && slots_[slot] != nullptr) {
        ++slot;
    }
    if (slot == slotCount) {
        status = JpegError::poolFull;
        return nullptr;
    }
    // calloc zero-fills without touching pages the image never uses (large progressive planes).
    void* raw = bytes <= SIZE_MAX - 8 ? std::calloc(bytes + 8, 1) : nullptr;
    // Covers both a refused calloc and a size whose 8 extra bytes would overflow.
    if (raw == nullptr) {
        status = JpegError::outOfMemory;
        return nullptr;
    }
    // The slot keeps the unaligned address, the one free needs.
    slots_[slot] = raw;
    status = JpegError::none;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(raw);
    // Rounding up skips at most 7 of the 8 extra bytes: an address ending in 4 moves up by 4.
    return reinterpret_cast<void*>((address + 7) & ~static_cast<std::uintptr_t>(7));
}

void* JpegBlockPool::take(std::size_t bytes) {
    JpegError::Code status = JpegError::none;
    void* block = allocate(bytes, status);
    if (block == nullptr) {
        raiseDecodeFailure(status);
    }
    return block;
}

void JpegBlockPool::freeAll() {
    for (void*& slot : slots_) {
        // Freeing an empty slot does nothing; clearing it makes the pool reusable.
        std::free(slot);
        slot = nullptr;
    }
}

int JpegBlockPool::usedSlots() const {
    int used = 0;
    for (void* slot : slots_) {
        used += slot != nullptr ? 1 : 0;
    }
    return used;
}
