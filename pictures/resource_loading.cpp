/*
 * Finds a resource in the running program's module and gives either a view of its bytes or a heap
 * copy. The copy exists for callers that change the bytes in place, which the module's read-only
 * memory does not allow.
 */
#include "pictures/resource_loading.h"

#include <cstring>
#include <new>

#include "platform/win32.h"

bool findResourceData(std::int32_t id, const char* typeName, const std::uint8_t*& data, std::int32_t& size) {
    // Only the low 16 bits of the id count: 65648 finds resource 112.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id & 0xFFFF), typeName);
    if (found == nullptr) {
        data = nullptr;
        size = 0;
        return false;
    }
    data = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, found)));
    size = static_cast<std::int32_t>(SizeofResource(nullptr, found));
    return true;
}

bool loadScrambledResource(std::int32_t id, const char* typeName, std::uint8_t*& buffer, std::int32_t& size) {
    const std::uint8_t* data = nullptr;
    if (!findResourceData(id, typeName, data, size)) return false;

    // A module that hands back no bytes for a resource it claims to hold is treated as not holding it.
    auto* copy = new (std::nothrow) std::uint8_t[size > 0 ? size : 1];
    if (copy == nullptr || (size > 0 && data == nullptr)) {
        // Deleting null does nothing, so one branch serves both failures.
        delete[] copy;
        size = 0;
        return false;
    }
    if (size > 0) std::memcpy(copy, data, static_cast<std::size_t>(size));
    buffer = copy;
    return true;
}
