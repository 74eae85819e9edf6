/*
 * Keeps one active window and one focus window in the shared window layer and tells the windows
 * concerned by message. SetActiveWindow and SetForegroundWindow check the target and then go
 * through activate, while SetFocus changes the focus alone. State is written before messages are
 * sent, so handlers that ask already see the new values.
 */
#include "platform/portable/user/activation.h"

namespace portable::user {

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
    // Each window is looked up just before its message, because the handler of an earlier message
    // may have destroyed it.
    if (const Window* old = findWindow(previous))
        SendMessageA(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->minimised ? 1 : 0),
                     reinterpret_cast<LPARAM>(target));
    if (const Window* now = findWindow(target))
        SendMessageA(target, WM_ACTIVATE, MAKEWPARAM(how, now->minimised ? 1 : 0), reinterpret_cast<LPARAM>(previous));
}

bool activatable(const Window& window) { return !window.isChild() && window.enabled && !window.minimised; }

}  // namespace portable::user

using namespace portable;
using namespace portable::user;

HWND WINAPI GetActiveWindow() { return layer().active; }

// Null means either a refused target or that no window was active before.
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
    // Stored before the messages, so a handler that sets the same focus again returns at the test
    // above instead of recursing.
    l.focus = handle;
    if (findWindow(previous)) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (findWindow(handle)) SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}
