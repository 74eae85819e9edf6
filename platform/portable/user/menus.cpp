// Menus: LoadMenuA builds a menu tree from the resource table, windows carry one as their menu
// bar (GetMenu, SetMenu), and hosts list the entries and choose an item (user_host.h).
#include "platform/portable/user/menus.h"

#include <functional>
#include <new>

#include "platform/portable/resources/resource_names.h"
#include "platform/portable/resources/resource_table.h"
#include "platform/portable/user/window_reports.h"

namespace portable::user {

void destroyMenuTree(HMENU menu) {
    auto& menus = layer().menus;
    auto it = menus.find(handleValue(menu));
    if (it == menus.end()) return;
    // The items move out before the menu goes (a move allocates nothing, so a clean-up after a
    // refused allocation cannot fail), and a submenu listed twice is found gone the second time.
    const std::vector<MenuItem> items = std::move(it->second.items);
    menus.erase(it);
    for (const MenuItem& item : items)
        if (item.submenu) destroyMenuTree(item.submenu);
}

namespace {

HMENU newMenu() {
    const HMENU menu = reinterpret_cast<HMENU>(newHandle());
    layer().menus.emplace(handleValue(menu), Menu{});
    return menu;
}

Menu* findMenu(HMENU menu) {
    auto& menus = layer().menus;
    auto it = menus.find(handleValue(menu));
    return it == menus.end() ? nullptr : &it->second;
}

const MenuResource* findMenuResource(UINT id) {
    const ResourceTable& table = resourceTable();
    for (std::size_t i = 0; i < table.menuCount; ++i)
        if (table.menus[i].id == id) return &table.menus[i];
    return nullptr;
}

// A flat resource list (popups bracketed by PopupBegin / PopupEnd) becomes a tree of menus under
// `root`. Throws std::bad_alloc when memory runs out.
void buildMenu(HMENU root, const MenuResource& resource) {
    std::vector<HMENU> open{root};
    for (std::size_t i = 0; i < resource.count; ++i) {
        const MenuItemResource& r = resource.items[i];
        const char* text = r.text ? r.text : "";
        switch (r.kind) {
            case MenuItemResource::Kind::Item:
                findMenu(open.back())->items.push_back(MenuItem{MenuEntry::Kind::Item, r.id, text, nullptr});
                break;
            case MenuItemResource::Kind::Separator:
                findMenu(open.back())->items.push_back(MenuItem{MenuEntry::Kind::Separator, 0, "", nullptr});
                break;
            case MenuItemResource::Kind::PopupBegin: {
                // The item comes first, so that a submenu made is always reachable from the root.
                std::vector<MenuItem>& items = findMenu(open.back())->items;
                items.push_back(MenuItem{MenuEntry::Kind::Popup, 0, text, nullptr});
                const HMENU sub = newMenu();
                items.back().submenu = sub;
                open.push_back(sub);
                break;
            }
            case MenuItemResource::Kind::PopupEnd:
                if (open.size() > 1) open.pop_back();  // an unmatched end is ignored
                break;
        }
    }
}

bool containsItem(HMENU menu, UINT id, int depth = 0) {
    const Menu* m = findMenu(menu);
    if (!m || depth > 32) return false;
    for (const auto& item : m->items) {
        if (item.kind == MenuEntry::Kind::Item && item.id == id) return true;
        if (item.kind == MenuEntry::Kind::Popup && containsItem(item.submenu, id, depth + 1)) return true;
    }
    return false;
}

std::vector<MenuEntry> listEntries(HMENU menu, int depth) {
    std::vector<MenuEntry> entries;
    const Menu* m = findMenu(menu);
    if (!m || depth > 32) return entries;
    for (const auto& item : m->items) {
        MenuEntry e;
        e.kind = item.kind;
        e.id = item.id;
        e.text = item.text;
        if (item.kind == MenuEntry::Kind::Popup) e.children = listEntries(item.submenu, depth + 1);
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace

}  // namespace portable::user

using namespace portable;
using namespace portable::user;

HMENU WINAPI LoadMenuA(HINSTANCE, LPCSTR menuName) {
    UINT id = 0;
    if (!resourceId(menuName, id)) return nullptr;
    const MenuResource* resource = findMenuResource(id);
    if (!resource) return nullptr;
    HMENU root = nullptr;
    try {
        root = newMenu();
        buildMenu(root, *resource);
    } catch (const std::bad_alloc&) {
        destroyMenuTree(root);  // no menu rather than part of one
        return nullptr;
    }
    return root;
}

HMENU WINAPI GetMenu(HWND handle) {
    const Window* window = findWindow(handle);
    return window && !window->isChild() ? window->menu : nullptr;
}

BOOL WINAPI SetMenu(HWND handle, HMENU menu) {
    Window* window = findWindow(handle);
    if (!window || window->isChild()) return FALSE;
    if (menu && !isMenu(menu)) return FALSE;
    window->menu = menu;
    // The menu bar takes its line from the client area (or gives it back).
    reportGeometry(handle, false);
    notifyHost(handle);
    return TRUE;
}

BOOL WINAPI DestroyMenu(HMENU menu) {
    if (!isMenu(menu)) return FALSE;
    destroyMenuTree(menu);
    for (auto& [value, window] : layer().windows) {
        if (window->menu && !window->isChild() && !isMenu(window->menu)) {
            window->menu = nullptr;
            notifyHost(window->handle);
        }
    }
    return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND handle) {
    const Window* window = findWindow(handle);
    if (!window || window->isChild()) return FALSE;
    notifyHost(handle);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU menu) { return isMenu(menu) ? TRUE : FALSE; }

int WINAPI GetMenuItemCount(HMENU menu) {
    auto& menus = layer().menus;
    auto it = menus.find(handleValue(menu));
    return it == menus.end() ? -1 : static_cast<int>(it->second.items.size());
}

UINT WINAPI GetMenuItemID(HMENU menu, int position) {
    auto& menus = layer().menus;
    auto it = menus.find(handleValue(menu));
    if (it == menus.end() || position < 0 || static_cast<std::size_t>(position) >= it->second.items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = it->second.items[static_cast<std::size_t>(position)];
    return item.kind == MenuEntry::Kind::Item ? item.id : static_cast<UINT>(-1);
}

HMENU WINAPI GetSubMenu(HMENU menu, int position) {
    auto& menus = layer().menus;
    auto it = menus.find(handleValue(menu));
    if (it == menus.end() || position < 0 || static_cast<std::size_t>(position) >= it->second.items.size())
        return nullptr;
    return it->second.items[static_cast<std::size_t>(position)].submenu;
}

namespace portable {

std::vector<MenuEntry> menuItems(HMENU menu) { return listEntries(menu, 0); }

bool chooseMenuItem(HWND handle, UINT id) {
    const Window* window = findWindow(handle);
    if (!window || window->isChild() || !window->enabled || !containsItem(window->menu, id)) return false;
    return PostMessageA(handle, WM_COMMAND, MAKEWPARAM(id, 0), 0) != FALSE;
}

}  // namespace portable
