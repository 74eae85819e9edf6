// Showing and hiding windows (ShowWindow with its activation and geometry reports), painting
// requests, and a window's visible, minimised and enabled states.
#include <algorithm>

#include "platform/portable/user/activation.h"
#include "platform/portable/user/window_reports.h"

namespace portable::user {

namespace {

// WM_SHOWWINDOW goes out while the window still counts as hidden. Afterwards the reference passed
// in may be dangling, so callers must find the window again by handle.
void showIfHidden(Window& window) {
    if (window.visible) return;
    const HWND handle = window.handle;  // the procedure may destroy the window
    SendMessageA(handle, WM_SHOWWINDOW, TRUE, 0);
    if (Window* w = findWindow(handle)) {
        w->visible = true;
        w->needsPaint = true;
    }
}

}  // namespace

}  // namespace portable::user

using namespace portable;
using namespace portable::user;

// The result is the visibility before the call, not success. The cases set the state flags and
// rectangle first and report them after, and those that reach the end also tell the host.
BOOL WINAPI ShowWindow(HWND handle, int command) {
    Window* window = findWindow(handle);
    if (!window) return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    // Read before any message is sent, since the first geometry report sets `reported`.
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
                // Set before the report, which chooses SIZE_MINIMIZED by this flag. `outer` isn't
                // touched and so keeps the rectangle to restore. A window already minimised gets
                // no second report.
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
            // Skipped when already maximised, or the maximised rectangle would replace the one to
            // go back to.
            if (!window->maximised) window->normalOuter = window->outer;
            const MINMAXINFO mm = queryMinMax(handle);
            window = findWindow(handle);
            if (!window) return wasVisible;
            LONG w = mm.ptMaxSize.x, h = mm.ptMaxSize.y;
            // std::clamp needs its lower bound not above its upper one, and the procedure may have
            // answered otherwise. With a minimum of 120 and a maximum of 100 the inner std::max
            // gives 120 for both, so the width is 120.
            w = std::clamp<LONG>(w, mm.ptMinTrackSize.x, std::max(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x));
            h = std::clamp<LONG>(h, mm.ptMinTrackSize.y, std::max(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y));
            window->minimised = false;
            window->maximised = true;
            window->outer = RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + w, mm.ptMaxPosition.y + h};
            // Here activation comes before the size report. The procedure may destroy the window
            // during it, which reportGeometry tolerates because it looks the handle up itself.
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
            // Showing doesn't change the geometry, so only a window that has had no report yet is
            // sent its size and position.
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
            // `maximised` is left alone, so a window minimised while maximised comes back
            // maximised and reports SIZE_MAXIMIZED. A second SW_RESTORE then takes the other
            // branch and returns it to `normalOuter`.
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
                // After the first show this sends only differences, so restoring an ordinary
                // window that hasn't changed sends no WM_SIZE or WM_MOVE.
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
        // Cleared before WM_PAINT is sent, so that an InvalidateRect made while painting stays
        // recorded and isn't lost.
        window->needsPaint = false;
        SendMessageA(handle, WM_PAINT, 0, 0);
    }
    return TRUE;
}

// The rectangle is ignored: painting is tracked as one flag for the whole window. A null handle
// marks every window, children and hidden ones included.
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

BOOL WINAPI IsWindowVisible(HWND handle) {
    const Window* window = findWindow(handle);
    return window && window->visible ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND handle) {
    const Window* window = findWindow(handle);
    return window && window->minimised ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call. WM_ENABLE is sent only on a change,
// after the new state is stored and the focus taken from a window being disabled, so the procedure
// sees both already in effect.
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
