/*
 * Asks a window's procedure for its size limits and tells it when its client area has changed. The
 * limits start from screen and work area defaults, which the procedure may overwrite before they
 * are used for clamping. Geometry reports compare the present client area with the one last
 * reported, kept in the window itself. Both paths send messages that can destroy the window, so
 * callers must look it up again afterwards.
 */
#include "platform/portable/user/window_reports.h"

#include <algorithm>

#include "platform/portable/user/frame_model.h"

namespace portable::user {

MINMAXINFO queryMinMax(HWND handle) {
    MINMAXINFO mm{};
    const RECT screen = screenRect();
    const Window* window = findWindow(handle);
    const FrameInsets in = window ? frameInsets(window->style, window->exStyle, false) : FrameInsets{};
    const RECT work = workArea();
    // A maximised window fills the work area with its side and bottom borders just off it.
    mm.ptMaxSize = POINT{width(work) + in.left + in.right, height(work) + 2 * in.bottom};
    // With a work area of (0, 0, 1024, 740) and insets of 4, the size is 1032 by 748 at (-4, -4),
    // so each edge lies 4 outside.
    mm.ptMaxPosition = POINT{work.left - in.left, work.top - in.bottom};
    mm.ptMinTrackSize = POINT{minTrackX, minTrackY};
    mm.ptMaxTrackSize = POINT{width(screen) + maxTrackExtra, height(screen) + maxTrackExtra};
    if (window) SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    return mm;
}

void clampToTracking(HWND handle, LONG& w, LONG& h) {
    const MINMAXINFO mm = queryMinMax(handle);
    w = std::max(w, mm.ptMinTrackSize.x);
    h = std::max(h, mm.ptMinTrackSize.y);
    // If the procedure answers a maximum below the minimum, the minimum wins: with limits 120 and
    // 100, a width of 110 becomes 120.
    if (mm.ptMaxTrackSize.x >= mm.ptMinTrackSize.x) w = std::min(w, mm.ptMaxTrackSize.x);
    if (mm.ptMaxTrackSize.y >= mm.ptMinTrackSize.y) h = std::min(h, mm.ptMaxTrackSize.y);
}

void reportGeometry(HWND handle, bool force) {
    Window* window = findWindow(handle);
    if (!window) return;
    if (window->minimised) {
        if (!force && window->reported && window->reportedSize.cx == 0 && window->reportedSize.cy == 0) return;
        window->reported = true;
        window->reportedSize = SIZE{0, 0};
        SendMessageA(handle, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    const RECT client = clientOnScreen(*window);
    POINT origin{client.left, client.top};
    if (window->isChild()) {
        if (const Window* parent = findWindow(window->parent)) {
            const RECT pc = clientOnScreen(*parent);
            origin.x -= pc.left;
            origin.y -= pc.top;
        }
    }
    const SIZE size{width(client), height(client)};
    const bool sizeChanged = force || !window->reported || size.cx != window->reportedSize.cx ||
                             size.cy != window->reportedSize.cy;
    const bool moved = force || !window->reported || origin.x != window->reportedOrigin.x ||
                       origin.y != window->reportedOrigin.y;
    const WPARAM kind = window->maximised ? SIZE_MAXIMIZED : SIZE_RESTORED;
    // Recorded before sending, because the procedure may move or size the window and so re-enter
    // this function; the nested call then compares with up-to-date values.
    window->reported = true;
    window->reportedSize = size;
    window->reportedOrigin = origin;
    if (sizeChanged) {
        window->needsPaint = true;
        SendMessageA(handle, WM_SIZE, kind, MAKELPARAM(size.cx, size.cy));
    }
    if (moved && findWindow(handle)) SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

}  // namespace portable::user
