/*
 * Serves data resources straight from the embedded table, without copying. An HRSRC is a pointer
 * to a table record in another type: FindResourceA makes it, LoadResource passes it on unchanged
 * as the HGLOBAL, and LockResource and SizeofResource cast it back to read the record. A handle
 * must therefore come from FindResourceA.
 */
#include "platform/portable/resources/resources.h"

#include <cstring>

#include "platform/portable/resources/resource_names.h"
#include "platform/portable/resources/resource_table.h"

namespace {

// The table holds data resources of named types only, so an integer type finds nothing.
bool typeMatches(const char* tableType, LPCSTR type) {
    // Pointers below 65536 hold a number, not an address, so they must be turned away before
    // strcmp reads them.
    if (type == nullptr || IS_INTRESOURCE(type) || tableType == nullptr) return false;
    return std::strcmp(tableType, type) == 0;
}

const portable::DataResource* asData(HRSRC resource) {
    return reinterpret_cast<const portable::DataResource*>(resource);
}

}  // namespace

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    if (module != nullptr) return nullptr;
    UINT id = 0;
    if (!portable::resourceId(name, id)) return nullptr;
    const portable::ResourceTable& table = portable::resourceTable();
    for (std::size_t i = 0; i < table.dataCount; ++i) {
        const portable::DataResource& entry = table.data[i];
        if (entry.id == id && typeMatches(entry.type, type))
            return reinterpret_cast<HRSRC>(const_cast<portable::DataResource*>(&entry));
    }
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) { return resource; }

LPVOID WINAPI LockResource(HGLOBAL data) {
    if (data == nullptr) return nullptr;
    // The const_cast only fits the Win32 signature; callers must not write through the result.
    return const_cast<unsigned char*>(asData(static_cast<HRSRC>(data))->data);
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) return 0;
    return static_cast<DWORD>(asData(resource)->size);
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
