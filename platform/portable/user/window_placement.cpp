// Placement: SetWindowPos and MoveWindow with their reports and tracking limits, and the
// rectangles of windows in window, client and screen coordinates.
#include <algorithm>

#include "platform/portable/user/activation.h"
#include "platform/portable/user/frame_model.h"
#include "platform/portable/user/window_reports.h"

namespace portable::user {

namespace {

// Shared by ClientToScreen and ScreenToClient. The desktop handle is tested first because
// findWindow looks only among created windows and newHandle doesn't give that value out. On
// failure `origin` is left unset, so callers must check the result.
bool clientOrigin(HWND handle, POINT& origin) {
    if (handle == desktopHandle()) {
        origin = POINT{0, 0};
        return true;
    }
    const Window* window = findWindow(handle);
    if (!window) return false;
    const RECT client = clientOnScreen(*window);
    origin = POINT{client.left, client.top};
    return true;
}

}  // namespace

}  // namespace portable::user

using namespace portable;
using namespace portable::user;

// Works out the target rectangle in a local copy, stores it, and then shows, activates and
// reports. Any step that sends a message can run a window procedure that destroys the window, so
// the pointer is looked up again after each one. A window lost before its placement is stored
// gives FALSE, one lost afterwards TRUE.
BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* window = findWindow(handle);
    if (!window) return FALSE;

    // Of the z-order only the topmost style bit is recorded; other values of `insertAfter` change
    // nothing here.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) window->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST) window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    }

    RECT target = window->outer;
    if (!(flags & SWP_NOMOVE)) {
        POINT position{boundedCoordinate(x), boundedCoordinate(y)};
        // A child's x and y count from its parent's client area, while `outer` is in screen
        // coordinates. With the parent's client corner at (100, 150), a child placed at (10, 20)
        // gets its outer corner at (110, 170).
        if (window->isChild()) {
            if (const Window* parent = findWindow(window->parent)) {
                const RECT pc = clientOnScreen(*parent);
                position.x += pc.left;
                position.y += pc.top;
            }
        }
        target = RECT{position.x, position.y, position.x + width(target), position.y + height(target)};
    }
    if (!(flags & SWP_NOSIZE)) {
        LONG w = boundedCoordinate(std::max(cx, 0)), h = boundedCoordinate(std::max(cy, 0));
        // Sizable and overlapped windows keep within their tracking limits, as when the user drags.
        if ((window->style & WS_THICKFRAME) || (window->style & (WS_POPUP | WS_CHILD)) == 0) {
            // This sends WM_GETMINMAXINFO, hence the new lookup. `target` is a copy and stays
            // valid across it.
            clampToTracking(handle, w, h);
            window = findWindow(handle);
            if (!window) return FALSE;
        }
        target.right = target.left + w;
        target.bottom = target.top + h;
        // An explicit size ends the maximised state, so `normalOuter` follows the new rectangle
        // below. With SWP_NOSIZE a maximised window keeps both its flag and the rectangle it will
        // be restored to.
        window->maximised = false;
    }
    // Compared before `outer` is overwritten; the result decides only whether a repaint is
    // requested.
    const bool placed = target.left != window->outer.left || target.top != window->outer.top ||
                        target.right != window->outer.right || target.bottom != window->outer.bottom;
    window->outer = target;
    if (!window->maximised) window->normalOuter = target;

    // The new rectangle is already stored, so the geometry messages ShowWindow sends describe the
    // new place.
    if (flags & SWP_HIDEWINDOW) ShowWindow(handle, SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(handle, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    window = findWindow(handle);
    if (!window) return TRUE;
    if (!(flags & SWP_NOACTIVATE) && window->visible && !window->isChild() && !window->minimised && window->enabled)
        activate(handle, WA_ACTIVE);
    window = findWindow(handle);
    if (!window) return TRUE;
    if (placed && !(flags & SWP_NOREDRAW)) window->needsPaint = true;
    // Unforced, so whatever ShowWindow has just reported isn't sent a second time.
    reportGeometry(handle, false);
    notifyHost(handle);
    return TRUE;
}

// SWP_NOZORDER makes the null `insertAfter` irrelevant, and SWP_NOACTIVATE leaves the active
// window as it was.
BOOL WINAPI MoveWindow(HWND handle, int x, int y, int w, int h, BOOL repaint) {
    return SetWindowPos(handle, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
    if (!rect) return FALSE;
    if (handle == desktopHandle()) {
        *rect = screenRect();
        return TRUE;
    }
    const Window* window = findWindow(handle);
    if (!window) return FALSE;
    *rect = window->outer;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
    if (!rect) return FALSE;
    if (handle == desktopHandle()) {
        *rect = screenRect();
        return TRUE;
    }
    const Window* window = findWindow(handle);
    if (!window) return FALSE;
    if (window->minimised) {
        *rect = RECT{0, 0, 0, 0};
        return TRUE;
    }
    const RECT client = clientOnScreen(*window);
    *rect = RECT{0, 0, width(client), height(client)};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
    POINT origin;
    if (!point || !clientOrigin(handle, origin)) return FALSE;
    // The sum is formed in long long, where adding two LONG values can't overflow.
    point->x = boundedCoordinate(static_cast<long long>(point->x) + origin.x);
    point->y = boundedCoordinate(static_cast<long long>(point->y) + origin.y);
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point) {
    POINT origin;
    if (!point || !clientOrigin(handle, origin)) return FALSE;
    point->x = boundedCoordinate(static_cast<long long>(point->x) - origin.x);
    point->y = boundedCoordinate(static_cast<long long>(point->y) - origin.y);
    return TRUE;
}

// The reverse of clientOnScreen: it adds the insets that function takes off. With insets of 3 at
// left, right and bottom and 22 at the top, a client area of (0, 0, 640, 480) becomes (-3, -22,
// 643, 483).
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    const FrameInsets in = frameInsets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }
