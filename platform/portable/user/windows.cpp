// Window classes and windows: registration, creation with its messages, showing, hiding,
// activation, destruction, and what the host hears about the main window.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "platform/portable/hosts/host.h"
#include "platform/portable/user/user_internal.h"

namespace portable::user {

namespace {

std::unique_ptr<WindowLayer>& layerSlot() {
    static std::unique_ptr<WindowLayer> slot;
    return slot;
}

bool clientAreaForDisplay(HWND window, RECT& clientOnScreenOut);

}  // namespace

WindowLayer& layer() {
    auto& slot = layerSlot();
    if (!slot) {
        slot = std::make_unique<WindowLayer>();
        // The display layer clips windowed blits to the client area it learns from here.
        installClientAreaQuery(&clientAreaForDisplay);
    }
    return *slot;
}

std::uintptr_t handleValue(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

std::uintptr_t newHandle() {
    WindowLayer& l = layer();
    l.nextHandle += 4;
    return l.nextHandle;
}

// Below every handle newHandle gives out.
HWND desktopHandle() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10000)); }

Window* findWindow(HWND window) {
    if (!window) return nullptr;
    auto& windows = layer().windows;
    auto it = windows.find(handleValue(window));
    return it == windows.end() ? nullptr : it->second.get();
}

HWND mainWindowHandle() {
    for (auto& [value, window] : layer().windows)
        if (!window->isChild() && !window->isDialog && !window->destroying) return window->handle;
    return nullptr;
}

void notifyHost(HWND handle) {
    if (!handle || handle != mainWindowHandle()) return;
    const Window* window = findWindow(handle);
    if (!window) return;
    // One report reused from call to call, so that a title it already holds costs no allocation.
    HostWindowState& state = layer().reportedState;
    state.outer = window->outer;
    state.client = window->minimised ? RECT{0, 0, 0, 0} : clientOnScreen(*window);
    state.visible = window->visible;
    state.minimised = window->minimised;
    state.fullScreen = window->fullScreen;
    state.hasMenu = windowHasMenu(*window);
    try {
        state.title = window->title;
    } catch (const std::bad_alloc&) {
        // The host keeps the title it was told last; the rest of the report still goes out.
    }
    host().windowChanged(state);
}

void activate(HWND target, WORD how) {
    WindowLayer& l = layer();
    HWND previous = l.active;
    if (previous == target) return;
    if (target) {
        const Window* window = findWindow(target);
        if (!window || window->isChild()) return;
    }
    l.active = target;
    l.focus = target;
    if (const Window* old = findWindow(previous))
        SendMessageA(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->minimised ? 1 : 0),
                     reinterpret_cast<LPARAM>(target));
    if (const Window* now = findWindow(target))
        SendMessageA(target, WM_ACTIVATE, MAKEWPARAM(how, now->minimised ? 1 : 0), reinterpret_cast<LPARAM>(previous));
}

namespace {

bool clientAreaForDisplay(HWND window, RECT& clientOnScreenOut) {
    const Window* w = findWindow(window);
    if (!w) return false;
    clientOnScreenOut = w->minimised ? RECT{0, 0, 0, 0} : clientOnScreen(*w);
    return true;
}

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

void showIfHidden(Window& window) {
    if (window.visible) return;
    const HWND handle = window.handle;  // the procedure may destroy the window
    SendMessageA(handle, WM_SHOWWINDOW, TRUE, 0);
    if (Window* w = findWindow(handle)) {
        w->visible = true;
        w->needsPaint = true;
    }
}

bool activatable(const Window& window) { return !window.isChild() && window.enabled && !window.minimised; }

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

// ---- showing

BOOL WINAPI ShowWindow(HWND handle, int command) {
    Window* window = findWindow(handle);
    if (!window) return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    const bool firstShow = !window->reported;

    switch (command) {
        case SW_HIDE: {
            if (!window->visible) return wasVisible;
            SendMessageA(handle, WM_SHOWWINDOW, FALSE, 0);
            if (Window* w = findWindow(handle)) w->visible = false;
            if (layer().active == handle) activate(nullptr, WA_INACTIVE);
            break;
        }
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE: {
            showIfHidden(*window);
            window = findWindow(handle);
            if (!window) return wasVisible;
            if (!window->minimised) {
                window->minimised = true;
                reportGeometry(handle, true);
                if (layer().active == handle) activate(nullptr, WA_INACTIVE);
            }
            break;
        }
        case SW_MAXIMIZE: {
            showIfHidden(*window);
            window = findWindow(handle);
            if (!window) return wasVisible;
            if (!window->maximised) window->normalOuter = window->outer;
            const MINMAXINFO mm = queryMinMax(handle);
            window = findWindow(handle);
            if (!window) return wasVisible;
            LONG w = mm.ptMaxSize.x, h = mm.ptMaxSize.y;
            w = std::clamp<LONG>(w, mm.ptMinTrackSize.x, std::max(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x));
            h = std::clamp<LONG>(h, mm.ptMinTrackSize.y, std::max(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y));
            window->minimised = false;
            window->maximised = true;
            window->outer = RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + w, mm.ptMaxPosition.y + h};
            if (activatable(*window)) activate(handle, WA_ACTIVE);
            reportGeometry(handle, true);
            break;
        }
        case SW_SHOW:
        case SW_SHOWNA: {
            showIfHidden(*window);
            window = findWindow(handle);
            if (!window) return wasVisible;
            if (command == SW_SHOW && activatable(*window)) activate(handle, WA_ACTIVE);
            if (firstShow) reportGeometry(handle, true);
            break;
        }
        case SW_SHOWNORMAL:
        case SW_SHOWNOACTIVATE:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
        default: {
            const bool activates = command != SW_SHOWNOACTIVATE;
            showIfHidden(*window);
            window = findWindow(handle);
            if (!window) return wasVisible;
            if (window->minimised) {
                // Back from the task bar: the restored size first, then the activation.
                window->minimised = false;
                reportGeometry(handle, true);
                window = findWindow(handle);
                if (window && activates && activatable(*window)) activate(handle, WA_ACTIVE);
            } else {
                if (window->maximised) {
                    window->maximised = false;
                    window->outer = window->normalOuter;
                }
                if (activates && activatable(*window)) activate(handle, WA_ACTIVE);
                reportGeometry(handle, firstShow);
            }
            break;
        }
    }
    notifyHost(handle);
    return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND handle) {
    Window* window = findWindow(handle);
    if (!window) return FALSE;
    if (window->visible && window->needsPaint) {
        window->needsPaint = false;
        SendMessageA(handle, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND handle, const RECT*, BOOL) {
    if (!handle) {
        for (auto& [value, w] : layer().windows) w->needsPaint = true;
        return TRUE;
    }
    Window* window = findWindow(handle);
    if (!window) return FALSE;
    window->needsPaint = true;
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND handle, const RECT*) {
    Window* window = findWindow(handle);
    if (!window) return FALSE;
    window->needsPaint = false;
    return TRUE;
}

BOOL WINAPI IsWindow(HWND handle) { return (handle == desktopHandle() || findWindow(handle)) ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND handle) {
    const Window* window = findWindow(handle);
    return window && window->visible ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND handle) {
    const Window* window = findWindow(handle);
    return window && window->minimised ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
    Window* window = findWindow(handle);
    if (!window) return FALSE;
    const BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    const bool now = enable != FALSE;
    if (window->enabled != now) {
        window->enabled = now;
        if (!now && layer().focus == handle) layer().focus = nullptr;
        SendMessageA(handle, WM_ENABLE, now ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND handle) {
    const Window* window = findWindow(handle);
    return window && window->enabled ? TRUE : FALSE;
}

HWND WINAPI GetActiveWindow() { return layer().active; }

HWND WINAPI SetActiveWindow(HWND handle) {
    HWND previous = layer().active;
    const Window* window = findWindow(handle);
    if (!window || !window->visible || !activatable(*window)) return nullptr;
    activate(handle, WA_ACTIVE);
    return previous;
}

HWND WINAPI GetForegroundWindow() { return layer().active; }

BOOL WINAPI SetForegroundWindow(HWND handle) {
    const Window* window = findWindow(handle);
    if (!window || !window->visible || !activatable(*window)) return FALSE;
    activate(handle, WA_ACTIVE);
    return TRUE;
}

HWND WINAPI GetFocus() { return layer().focus; }

HWND WINAPI SetFocus(HWND handle) {
    WindowLayer& l = layer();
    HWND previous = l.focus;
    if (handle && !findWindow(handle)) return nullptr;
    if (previous == handle) return previous;
    l.focus = handle;
    if (findWindow(previous)) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (findWindow(handle)) SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND WINAPI GetParent(HWND handle) {
    const Window* window = findWindow(handle);
    return window ? window->parent : nullptr;
}

HWND WINAPI GetDesktopWindow() { return desktopHandle(); }

// ---- what hosts and the display layer ask

namespace portable {

HWND mainWindow() { return mainWindowHandle(); }

void setWindowFullScreen(HWND handle, bool fullScreen) {
    Window* window = findWindow(handle);
    if (!window || window->fullScreen == fullScreen) return;
    window->fullScreen = fullScreen;
    notifyHost(handle);
}

void resetWindowLayer() {
    layerSlot().reset();
    layer();
}

}  // namespace portable
