/*
 * Reads a numeric resource id from a pointer-encoded integer or from '#' text.
 */
#include "platform/portable/resources/resource_names.h"

#include <cstdlib>

namespace portable {

bool resourceId(LPCSTR name, UINT& id) {
    if (name == nullptr) return false;
    // Tested before any dereference, since such a name is a number, not an address.
    if (IS_INTRESOURCE(name)) {
        id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    if (name[0] != '#' || name[1] == '\0') return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(name + 1, &end, 10);
    if (*end != '\0' || v > 0xFFFF) return false;
    id = static_cast<UINT>(v);
    return true;
}

}  // namespace portable
