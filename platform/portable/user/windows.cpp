// Window classes and windows: registration, creation with its messages, destruction, and the
// main window's full-screen state that the host hears about.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "platform/portable/user/activation.h"
#include "platform/portable/user/frame_model.h"
#include "platform/portable/user/menus.h"
#include "platform/portable/user/message_queue.h"
#include "platform/portable/user/window_reports.h"

namespace portable::user {

namespace {

bool equalsNoCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

WindowClass* findClass(LPCSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    WindowClass* anyInstance = nullptr;
    for (auto& c : layer().classes) {
        const bool match = IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(handleValue(name))
                                                : equalsNoCase(c->name, name);
        if (!match) continue;
        if (c->instance == instance) return c.get();
        if (!anyInstance) anyInstance = c.get();
    }
    return anyInstance;
}

// Default placement of an overlapped window: cascading from the work area's corner.
POINT defaultPosition() {
    const RECT work = workArea();
    const int step = 26 * (layer().cascade++ % 8);
    return POINT{work.left + 32 + step, work.top + 32 + step};
}

// A window placed by default whose cascade position would take it past the work area's right or
// bottom edge moves back towards the work area's corner, never past its left or top edge: it lies
// wholly on screen where it fits, and on a smaller desktop starts at the corner.
void keepDefaultPlacementOnWorkArea(Window& window) {
    const RECT work = workArea();
    const LONG width = window.outer.right - window.outer.left;
    const LONG height = window.outer.bottom - window.outer.top;
    const LONG left = std::max(work.left, std::min(window.outer.left, work.right - width));
    const LONG top = std::max(work.top, std::min(window.outer.top, work.bottom - height));
    window.outer = RECT{left, top, left + width, top + height};
    window.normalOuter = window.outer;
}

SIZE defaultSize() {
    const RECT work = workArea();
    return SIZE{(work.right - work.left) * 3 / 4, (work.bottom - work.top) * 3 / 4};
}

void finishDestruction(HWND handle) {
    WindowLayer& l = layer();
    Window* window = findWindow(handle);
    if (!window) return;
    if (l.active == handle) l.active = nullptr;
    if (l.focus == handle) l.focus = nullptr;
    if (window->menu && !window->isChild() && isMenu(window->menu)) destroyMenuTree(window->menu);
    window->menu = nullptr;
    dropMessagesFor(handle);
    l.windows.erase(handleValue(handle));
}

// A window whose parent or owner is `handle` and that is not already on its way out.
HWND firstDependant(HWND handle) {
    for (auto& [value, w] : layer().windows)
        if (w->parent == handle && !w->destroying) return w->handle;
    return nullptr;
}

// The class's record, added to the layer. Throws std::bad_alloc when memory runs out (nothing
// is then added).
ATOM addClass(WindowLayer& l, const WNDCLASSEXA& wc) {
    auto c = std::make_unique<WindowClass>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->classExtra = wc.cbClsExtra;
    c->windowExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->smallIcon = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName) {
        c->hasMenu = true;
        if (IS_INTRESOURCE(wc.lpszMenuName))
            c->menuNameId = wc.lpszMenuName;
        else
            c->menuName = wc.lpszMenuName;
    }
    const ATOM atom = l.nextAtom;
    c->atom = atom;
    l.classes.push_back(std::move(c));  // a refused growth adds nothing
    ++l.nextAtom;
    return atom;
}

}  // namespace

}  // namespace portable::user

using namespace portable;
using namespace portable::user;

// ---- classes

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    if (IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == '\0') return 0;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbWndExtra > 40 * 1024) return 0;
    WindowLayer& l = layer();
    for (auto& c : l.classes)
        if (c->instance == wc->hInstance && equalsNoCase(c->name, wc->lpszClassName)) return 0;  // already exists
    if (l.nextAtom == 0xFFFF) return 0;  // the class atoms are used up
    // Memory refused for the class's record is a failed registration.
    try {
        return addClass(l, *wc);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) return 0;
    WNDCLASSEXA ex{};
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&ex);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    WindowLayer& l = layer();
    WindowClass* c = findClass(className, instance);
    if (!c) return FALSE;
    for (auto& [value, window] : l.windows)
        if (equalsNoCase(window->className, c->name.c_str())) return FALSE;  // still in use
    l.classes.erase(std::remove_if(l.classes.begin(), l.classes.end(), [c](auto& p) { return p.get() == c; }),
                    l.classes.end());
    return TRUE;
}

// ---- creation and destruction

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowClass* c = findClass(className, instance);
    if (!c) return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !findWindow(parent)) return nullptr;
    if (parent && !child && !findWindow(parent) && parent != desktopHandle()) return nullptr;
    if (!child && menu && !isMenu(menu)) return nullptr;

    // Overlapped windows always have a caption and clip their siblings.
    if ((style & (WS_POPUP | WS_CHILD)) == 0) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    const bool overlapped = (style & (WS_POPUP | WS_CHILD)) == 0;

    // Memory refused for the window's record means no window.
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>();
        window->className = c->name;
        window->title = windowName ? windowName : "";
        window->extra.assign(static_cast<std::size_t>(c->windowExtra), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const HWND handle = reinterpret_cast<HWND>(newHandle());
    window->handle = handle;
    window->proc = c->proc;
    window->instance = instance;
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
    window->enabled = (style & WS_DISABLED) == 0;
    window->exStyle = exStyle;
    window->parent = parent == desktopHandle() ? nullptr : parent;
    if (child)
        window->id = static_cast<LONG_PTR>(handleValue(menu));
    else if (menu)
        window->menu = menu;
    else if (c->hasMenu)
        window->menu = LoadMenuA(c->instance, c->menuNameId ? c->menuNameId : c->menuName.c_str());

    POINT position{x, y};
    SIZE size{width, height};
    if (overlapped && x == CW_USEDEFAULT) position = defaultPosition();
    else if (x == CW_USEDEFAULT) position = POINT{0, 0};
    if (overlapped && width == CW_USEDEFAULT) size = defaultSize();
    else if (width == CW_USEDEFAULT) size = SIZE{0, 0};
    position = POINT{boundedCoordinate(position.x), boundedCoordinate(position.y)};
    size.cx = boundedCoordinate(std::max<LONG>(size.cx, 0));
    size.cy = boundedCoordinate(std::max<LONG>(size.cy, 0));
    if (child) {
        const Window* p = findWindow(parent);
        const RECT pc = clientOnScreen(*p);
        position.x += pc.left;
        position.y += pc.top;
    }
    window->outer = RECT{position.x, position.y, position.x + size.cx, position.y + size.cy};
    window->normalOuter = window->outer;

    WindowLayer& l = layer();
    try {
        l.windows.emplace(handleValue(handle), std::move(window));
    } catch (const std::bad_alloc&) {
        // The menu loaded for this window goes with it (one handed in stays the caller's).
        if (!child && !menu && window && window->menu) destroyMenuTree(window->menu);
        return nullptr;
    }

    if (overlapped || (style & WS_THICKFRAME)) {
        LONG w = size.cx, h = size.cy;
        clampToTracking(handle, w, h);
        if (Window* created = findWindow(handle)) {
            created->outer.right = created->outer.left + w;
            created->outer.bottom = created->outer.top + h;
            created->normalOuter = created->outer;
        }
    }
    if (overlapped && x == CW_USEDEFAULT) {
        if (Window* created = findWindow(handle)) keepDefaultPlacementOnWorkArea(*created);
    }

    Window* created = findWindow(handle);
    if (!created) return nullptr;
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = child ? menu : created->menu;
    cs.hwndParent = parent;
    cs.x = created->outer.left;
    cs.y = created->outer.top;
    cs.cx = created->outer.right - created->outer.left;
    cs.cy = created->outer.bottom - created->outer.top;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (findWindow(handle)) {
            SendMessageA(handle, WM_NCDESTROY, 0, 0);
            finishDestruction(handle);
        }
        return nullptr;
    }
    if (!findWindow(handle)) return nullptr;
    if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!findWindow(handle)) return nullptr;

    if (style & WS_VISIBLE) {
        const int show = (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW;
        ShowWindow(handle, show);
    }
    notifyHost(handle);
    return findWindow(handle) ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND handle) {
    Window* window = findWindow(handle);
    if (!window || window->destroying) return FALSE;
    const bool wasMain = handle == mainWindowHandle();
    window->destroying = true;
    window->visible = false;
    if (wasMain) {
        // The host hears that the window is gone while it can still be described (the report
        // keeps the title it last carried, so this costs no allocation).
        HostWindowState& gone = layer().reportedState;
        gone.outer = window->outer;
        gone.client = RECT{0, 0, 0, 0};
        gone.visible = false;
        gone.minimised = false;
        gone.fullScreen = false;
        gone.hasMenu = false;
        host().windowChanged(gone);
    }
    if (layer().active == handle) activate(nullptr, WA_INACTIVE);
    SendMessageA(handle, WM_DESTROY, 0, 0);

    // Children and owned windows go with their parent or owner, one at a time, so that the
    // destruction needs no memory.
    while (HWND dependant = firstDependant(handle)) DestroyWindow(dependant);

    if (findWindow(handle)) SendMessageA(handle, WM_NCDESTROY, 0, 0);
    finishDestruction(handle);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND handle) { return (handle == desktopHandle() || findWindow(handle)) ? TRUE : FALSE; }

HWND WINAPI GetParent(HWND handle) {
    const Window* window = findWindow(handle);
    return window ? window->parent : nullptr;
}

HWND WINAPI GetDesktopWindow() { return desktopHandle(); }

// ---- what the display layer asks

namespace portable {

void setWindowFullScreen(HWND handle, bool fullScreen) {
    Window* window = findWindow(handle);
    if (!window || window->fullScreen == fullScreen) return;
    window->fullScreen = fullScreen;
    notifyHost(handle);
}

}  // namespace portable
