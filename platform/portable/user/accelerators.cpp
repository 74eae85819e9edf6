// Accelerator tables: loaded from the resource table (one shared handle per table, as on Windows)
// or created from entries, and TranslateAcceleratorA, which turns a matching key-down into
// WM_COMMAND (high word 1) sent to the window.
#include <new>

#include "platform/portable/resources/resource_names.h"
#include "platform/portable/resources/resource_table.h"
#include "platform/portable/user/window_layer.h"

using namespace portable;
using namespace portable::user;

namespace {

// Keeps the entries in the shared window layer under a fresh handle. std::bad_alloc from the map
// goes up to the caller.
HACCEL storeTable(std::vector<ACCEL> entries) {
    const HACCEL table = reinterpret_cast<HACCEL>(newHandle());
    layer().accelerators.emplace(handleValue(table), AcceleratorTable{std::move(entries)});
    return table;
}

const AcceleratorTable* findTable(HACCEL table) {
    auto& tables = layer().accelerators;
    auto it = tables.find(handleValue(table));
    return it == tables.end() ? nullptr : &it->second;
}

// All three modifiers must agree exactly, held or not: an entry with only FCONTROL matches Ctrl+S
// but not Ctrl+Shift+S.
bool modifiersMatch(BYTE flags, bool shift, bool control, bool alt) {
    return ((flags & FSHIFT) != 0) == shift && ((flags & FCONTROL) != 0) == control && ((flags & FALT) != 0) == alt;
}

}  // namespace

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE, LPCSTR tableName) {
    UINT id = 0;
    if (!resourceId(tableName, id)) return nullptr;
    const portable::ResourceTable& resources = portable::resourceTable();
    WindowLayer& l = layer();
    const auto key = std::make_pair(static_cast<const void*>(&resources), id);
    // The cached handle may be stale, because DestroyAcceleratorTable erases the table but leaves
    // this entry behind. findTable detects that, and the code below loads the table again and
    // overwrites the entry.
    if (auto it = l.loadedAccelerators.find(key); it != l.loadedAccelerators.end() && findTable(it->second))
        return it->second;
    for (std::size_t i = 0; i < resources.acceleratorTableCount; ++i) {
        const portable::AcceleratorTableResource& r = resources.acceleratorTables[i];
        if (r.id != id) continue;
        HACCEL table = nullptr;
        try {
            std::vector<ACCEL> entries;
            for (std::size_t e = 0; e < r.count; ++e)
                entries.push_back(ACCEL{r.entries[e].flags, r.entries[e].key, r.entries[e].command});
            table = storeTable(std::move(entries));
            l.loadedAccelerators[key] = table;
        } catch (const std::bad_alloc&) {
            // A non-null table here means that it was stored but caching its handle failed, so the
            // stored copy is taken out again.
            if (table) l.accelerators.erase(handleValue(table));  // no table rather than an unshared one
            return nullptr;
        }
        return table;
    }
    return nullptr;
}

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count) {
    if (!entries || count <= 0) return nullptr;
    return storeTable(std::vector<ACCEL>(entries, entries + count));
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL table) {
    // Erasing by key makes an unknown or already destroyed handle return FALSE.
    return layer().accelerators.erase(handleValue(table)) ? TRUE : FALSE;
}

// Returns 1 once an entry has matched, whatever the window does with the command, and 0 when the
// message is left for the caller to handle.
int WINAPI TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg) {
    if (!msg || !findWindow(window)) return 0;
    const AcceleratorTable* accelerators = findTable(table);
    if (!accelerators) return 0;
    const UINT m = msg->message;
    const bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    const bool character = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyDown && !character) return 0;

    // Modifiers as they were when the message was generated; Alt also shows in the context bit.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Bit 29 of lParam is the context code, set when Alt was down as the key message was made.
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0 || (static_cast<DWORD>(msg->lParam) & (1u << 29)) != 0;
    const WORD key = static_cast<WORD>(msg->wParam & 0xFFFF);

    // The first matching entry wins. Virtual-key entries answer key-downs and compare all
    // modifiers; the others answer character messages and compare only Alt, since Shift and Ctrl
    // have already shaped the character.
    for (const ACCEL& a : accelerators->entries) {
        bool match = false;
        if (a.fVirt & FVIRTKEY)
            match = keyDown && a.key == key && modifiersMatch(a.fVirt, shift, control, alt);
        else
            match = character && a.key == key && ((a.fVirt & FALT) != 0) == alt;
        if (!match) continue;
        // Command 40 arrives as wParam 0x10028. The handler may destroy the table, so the loop
        // must not go on to read another entry after this call.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
