#include "platform/portable/user/window_layer.h"

#include <new>

#include "platform/portable/user/frame_model.h"

namespace portable::user {

namespace {

std::unique_ptr<WindowLayer>& layerSlot() {
    static std::unique_ptr<WindowLayer> slot;
    return slot;
}

bool clientAreaForDisplay(HWND window, RECT& clientOnScreenOut) {
    const Window* w = findWindow(window);
    if (!w) return false;
    clientOnScreenOut = w->minimised ? RECT{0, 0, 0, 0} : clientOnScreen(*w);
    return true;
}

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

bool isMenu(HMENU menu) { return menu && layer().menus.count(handleValue(menu)) != 0; }

bool windowHasMenu(const Window& window) { return !window.isChild() && window.menu && isMenu(window.menu); }

RECT clientOnScreen(const Window& window) {
    const FrameInsets in = frameInsets(window.style, window.exStyle, windowHasMenu(window));
    RECT r{window.outer.left + in.left, window.outer.top + in.top, window.outer.right - in.right,
           window.outer.bottom - in.bottom};
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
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

}  // namespace portable::user

using namespace portable::user;

namespace portable {

HWND mainWindow() { return mainWindowHandle(); }

void resetWindowLayer() {
    layerSlot().reset();
    layer();
}

}  // namespace portable
