// The memory that holds a surface's pixels. Blocks of a megabyte and more (a 720 x 540 surface
// at 32 bits is 1.5 MB, a 3840 x 2160 display 33 MB) come straight from the system in whole pages
// and go back to it when freed. Through the heap, the first display-sized block freed would
// raise the heap's own threshold for such blocks, and the next one, taken from the heap and
// left in it when dropped, would stay resident for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace portable {

void* allocateSurfaceBytes(std::size_t bytes);  // throws std::bad_alloc
void freeSurfaceBytes(void* block, std::size_t bytes) noexcept;

template <class T>
struct SurfaceAllocator {
    using value_type = T;
    SurfaceAllocator() = default;
    template <class U>
    SurfaceAllocator(const SurfaceAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateSurfaceBytes(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { freeSurfaceBytes(block, n * sizeof(T)); }
    friend bool operator==(const SurfaceAllocator&, const SurfaceAllocator&) { return true; }
};

using SurfaceBytes = std::vector<std::uint8_t, SurfaceAllocator<std::uint8_t>>;

}  // namespace portable
