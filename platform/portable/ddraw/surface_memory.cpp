/*
 * Gives out and takes back the blocks behind SurfaceAllocator, choosing by size alone between the
 * heap and whole pages mapped from the system. No record is kept of which way a block came, so
 * freeing must be given the same byte count as allocating.
 */
#include "platform/portable/ddraw/surface_memory.h"

#include <new>

#include <sys/mman.h>

namespace portable {

namespace {

constexpr std::size_t pagedBlockBytes = std::size_t{1} << 20;

// Under AddressSanitizer every block comes from the heap, where overruns are caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pagedBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool pagedBlocks = false;
#else
constexpr bool pagedBlocks = true;
#endif
#else
constexpr bool pagedBlocks = true;
#endif

bool paged(std::size_t bytes) { return pagedBlocks && bytes >= pagedBlockBytes; }

}  // namespace

void* allocateSurfaceBytes(std::size_t bytes) {
    if (!paged(bytes)) return ::operator new(bytes);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure by MAP_FAILED, not null; the throw makes both routes fail alike for the
    // vector.
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
}

void freeSurfaceBytes(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!paged(bytes)) return ::operator delete(block);
    munmap(block, bytes);
}

}  // namespace portable
