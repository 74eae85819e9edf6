// Icons and cursors: LoadIconA serves the icon resources of the table and the predefined icons,
// LoadCursorA the predefined cursors. The handles are fixed per id, as shared resources are on
// Windows, so loading twice gives the same handle and nothing needs freeing.
#include "platform/portable/resources/resource_names.h"
#include "platform/portable/resources/resource_table.h"
#include "platform/portable/user/window_layer.h"

using namespace portable;
using namespace portable::user;

namespace {

// Handle ranges: resource icons, predefined icons and predefined cursors.
constexpr std::uintptr_t resourceIconBase = 0x7100000;
constexpr std::uintptr_t systemIconBase = 0x7200000;
constexpr std::uintptr_t systemCursorBase = 0x7300000;

bool isSystemIcon(UINT id) { return id >= 32512 && id <= 32517; }  // IDI_APPLICATION .. IDI_WINLOGO

bool isSystemCursor(UINT id) {
    static constexpr UINT cursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                       32644, 32645, 32646, 32648, 32649, 32650, 32651};
    for (UINT c : cursors)
        if (c == id) return true;
    return false;
}

bool hasIconResource(UINT id) {
    const portable::ResourceTable& table = portable::resourceTable();
    for (std::size_t i = 0; i < table.iconCount; ++i)
        if (table.icons[i].id == id) return true;
    return false;
}

}  // namespace

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName) {
    UINT id = 0;
    if (!resourceId(iconName, id)) return nullptr;
    if (!instance) return isSystemIcon(id) ? reinterpret_cast<HICON>(systemIconBase + id) : nullptr;
    return hasIconResource(id) ? reinterpret_cast<HICON>(resourceIconBase + id) : nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    UINT id = 0;
    if (instance || !resourceId(cursorName, id)) return nullptr;  // the program carries no cursor resources
    return isSystemCursor(id) ? reinterpret_cast<HCURSOR>(systemCursorBase + id) : nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    HCURSOR& current = layer().cursor;
    const HCURSOR previous = current;
    current = cursor;
    return previous;
}
