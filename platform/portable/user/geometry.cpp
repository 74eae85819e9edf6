// Window geometry and metrics: the non-client frame model, placement (SetWindowPos, MoveWindow)
// with its WM_SIZE / WM_MOVE reports and tracking limits, rectangles in window, client and screen
// coordinates, the work area and GetSystemMetrics.
#include <algorithm>

#include "platform/portable/hosts/host.h"
#include "platform/portable/user/user_internal.h"

namespace portable::user {

namespace {

// The fixed frame metrics of this layer, in pixels. Everything that sizes a window uses them.
constexpr int frameX = 4;        // SM_CXFRAME: sizing border
constexpr int frameY = 4;        // SM_CYFRAME
constexpr int dialogFrameX = 3;  // SM_CXDLGFRAME
constexpr int dialogFrameY = 3;  // SM_CYDLGFRAME
constexpr int borderX = 1;       // SM_CXBORDER
constexpr int borderY = 1;       // SM_CYBORDER
constexpr int edgeX = 2;         // SM_CXEDGE: sunken client edge
constexpr int edgeY = 2;         // SM_CYEDGE
constexpr int captionY = 20;     // SM_CYCAPTION
constexpr int menuY = 20;        // SM_CYMENU: one line of menu bar
constexpr int minTrackX = 112;   // SM_CXMINTRACK: room for the caption's buttons
// Comes to 20 + 2 * 4 = 28: the caption with a sizing border above and below it, and no client
// row.
constexpr int minTrackY = captionY + 2 * frameY;
constexpr int maxTrackExtra = 12;  // SM_CXMAXTRACK and SM_CYMAXTRACK exceed the screen by this

LONG width(const RECT& r) { return r.right - r.left; }
LONG height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// The parameter is wider than LONG so that callers can add first and clamp after. 20,000,000 comes
// back as 16,777,216, and a few values of that size still add up well inside a 32-bit LONG.
LONG boundedCoordinate(long long value) {
    constexpr long long limit = 1LL << 24;
    return static_cast<LONG>(std::clamp(value, -limit, limit));
}

// Gives the distance from the outer edge to the client area on each side. A sizing frame with
// caption and menu has 4 at left, right and bottom, and 4 + 20 + 20 = 44 at the top.
FrameInsets frameInsets(DWORD style, DWORD exStyle, bool hasMenu) {
    FrameInsets in;
    LONG bx = 0, by = 0;
    // The order of these tests matters: WS_CAPTION contains both WS_DLGFRAME and WS_BORDER, so a
    // sizable window with a caption would get the thinner dialog frame if WS_THICKFRAME were not
    // tested first.
    if (style & WS_THICKFRAME) {
        bx = frameX;
        by = frameY;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        bx = dialogFrameX;
        by = dialogFrameY;
    } else if (style & WS_BORDER) {
        bx = borderX;
        by = borderY;
    }
    // The client edge adds to whichever border was chosen, so a sizing frame with it is 4 + 2 = 6
    // thick.
    if (exStyle & WS_EX_CLIENTEDGE) {
        bx += edgeX;
        by += edgeY;
    }
    in.left = in.right = bx;
    in.top = in.bottom = by;
    // WS_CAPTION is two bits, so the whole mask is compared. A plain nonzero test would give a
    // caption to a window that has just WS_BORDER.
    if ((style & WS_CAPTION) == WS_CAPTION) in.top += captionY;
    if (hasMenu) in.top += menuY;
    return in;
}

// Win32 uses a child window's menu parameter for its control id, so children are ruled out before
// the value is looked up as a menu.
bool windowHasMenu(const Window& window) { return !window.isChild() && window.menu && isMenu(window.menu); }

// Shrinks the outer rectangle by the frame. With a sizing frame and caption but no menu, outer
// {100, 100, 500, 400} gives client {104, 124, 496, 396}.
RECT clientOnScreen(const Window& window) {
    const FrameInsets in = frameInsets(window.style, window.exStyle, windowHasMenu(window));
    RECT r{window.outer.left + in.left, window.outer.top + in.top, window.outer.right - in.right,
           window.outer.bottom - in.bottom};
    // A window smaller than its own frame gets an empty client area, not a negative one: outer 0
    // to 5 with borders of 4 gives left 4 and right 1, and right is raised to 4.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

RECT screenRect() {
    const DisplayMode mode = host().desktopMode();
    return RECT{0, 0, mode.width, mode.height};
}

RECT workArea() {
    RECT work = host().workArea();
    // A host's work area that is empty or inverted falls back to the whole screen.
    if (work.right <= work.left || work.bottom <= work.top) work = screenRect();
    return work;
}

// Fills in this layer's default limits, then lets the window change them in place through
// WM_GETMINMAXINFO. An unknown handle gets the defaults with no frame and no message.
MINMAXINFO queryMinMax(HWND handle) {
    MINMAXINFO mm{};
    const RECT screen = screenRect();
    const Window* window = findWindow(handle);
    const FrameInsets in = window ? frameInsets(window->style, window->exStyle, false) : FrameInsets{};
    const RECT work = workArea();
    // A maximised window fills the work area with its side and bottom borders just off it.
    mm.ptMaxSize = POINT{width(work) + in.left + in.right, height(work) + 2 * in.bottom};
    // The bottom inset serves as the top border here because in.top also holds the caption. A 1920
    // by 1040 work area at 0, 0 with a sizing frame gives position -4, -4 and size 1928 by 1048.
    mm.ptMaxPosition = POINT{work.left - in.left, work.top - in.bottom};
    mm.ptMinTrackSize = POINT{minTrackX, minTrackY};
    mm.ptMaxTrackSize = POINT{width(screen) + maxTrackExtra, height(screen) + maxTrackExtra};
    // The window procedure runs here and may destroy the window, so the window pointer must not be
    // used after this call.
    if (window) SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    return mm;
}

// Callers must look their window up again afterwards, since the query runs window code.
void clampToTracking(HWND handle, LONG& w, LONG& h) {
    const MINMAXINFO mm = queryMinMax(handle);
    w = std::max(w, mm.ptMinTrackSize.x);
    h = std::max(h, mm.ptMinTrackSize.y);
    // A maximum below the minimum is ignored, so the minimum wins: with minimum 112 and maximum
    // 50, a width of 80 becomes 112 and stays there.
    if (mm.ptMaxTrackSize.x >= mm.ptMinTrackSize.x) w = std::min(w, mm.ptMaxTrackSize.x);
    if (mm.ptMaxTrackSize.y >= mm.ptMinTrackSize.y) h = std::min(h, mm.ptMaxTrackSize.y);
}

// Compares the client size and origin with those last reported and sends WM_SIZE, then WM_MOVE,
// just for what differs. With force set, a window that is not minimised gets both.
void reportGeometry(HWND handle, bool force) {
    Window* window = findWindow(handle);
    if (!window) return;
    if (window->minimised) {
        // A reported size of 0 by 0 marks that the minimised state has already been told, so it is
        // not repeated.
        if (!force && window->reported && window->reportedSize.cx == 0 && window->reportedSize.cy == 0) return;
        window->reported = true;
        window->reportedSize = SIZE{0, 0};
        SendMessageA(handle, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    const RECT client = clientOnScreen(*window);
    POINT origin{client.left, client.top};
    // A child's origin is reported relative to its parent's client area, a top-level window's in
    // screen coordinates.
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
    // The new values are stored before any message goes out. A handler may place the window again
    // and re-enter this function, which must then compare with this report and not with the one
    // before.
    window->reported = true;
    window->reportedSize = size;
    window->reportedOrigin = origin;
    if (sizeChanged) {
        window->needsPaint = true;
        SendMessageA(handle, WM_SIZE, kind, MAKELPARAM(size.cx, size.cy));
    }
    // The WM_SIZE handler may have destroyed the window, so it is looked up again before WM_MOVE.
    if (moved && findWindow(handle)) SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

}  // namespace portable::user

using namespace portable;
using namespace portable::user;

// ---- placement

BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // The new rectangle is built up in target and stored once the limits are applied. The window
    // is looked up again after each step that can run window code, as the old pointer may be dead
    // by then.
    Window* window = findWindow(handle);
    if (!window) return FALSE;

    // Of the ordering requests, the two topmost ones take effect here, as a style bit; other
    // values of insertAfter change nothing.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) window->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST) window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    }

    // Starting from the current rectangle lets SWP_NOMOVE and SWP_NOSIZE each leave their half as
    // it was.
    RECT target = window->outer;
    if (!(flags & SWP_NOMOVE)) {
        POINT position{boundedCoordinate(x), boundedCoordinate(y)};
        // Children are placed in their parent's client coordinates but stored in screen
        // coordinates: 10, 10 under a parent client origin of 104, 124 becomes 114, 134.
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
            clampToTracking(handle, w, h);
            // The limits query sent a message, so the window may be gone; nothing has been placed
            // yet, hence FALSE.
            window = findWindow(handle);
            if (!window) return FALSE;
        }
        target.right = target.left + w;
        target.bottom = target.top + h;
        // Giving a size ends the maximised state, whereas a pure move keeps it.
        window->maximised = false;
    }
    // Must be worked out before outer is overwritten on the next statement.
    const bool placed = target.left != window->outer.left || target.top != window->outer.top ||
                        target.right != window->outer.right || target.bottom != window->outer.bottom;
    window->outer = target;
    // While the window stays maximised, normalOuter keeps the rectangle it had before.
    if (!window->maximised) window->normalOuter = target;

    if (flags & SWP_HIDEWINDOW) ShowWindow(handle, SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(handle, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    window = findWindow(handle);
    // Showing or hiding can destroy the window, but the placement itself was done, so the call
    // still succeeds.
    if (!window) return TRUE;
    if (!(flags & SWP_NOACTIVATE) && window->visible && !window->isChild() && !window->minimised && window->enabled)
        activate(handle, WA_ACTIVE);
    window = findWindow(handle);
    if (!window) return TRUE;
    if (placed && !(flags & SWP_NOREDRAW)) window->needsPaint = true;
    // Reported without force, so a call that changes neither client size nor origin sends no
    // WM_SIZE or WM_MOVE. The host is told last, after the window's own handlers have run.
    reportGeometry(handle, false);
    notifyHost(handle);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND handle, int x, int y, int w, int h, BOOL repaint) {
    // SWP_NOZORDER makes the null insertAfter irrelevant, and SWP_NOACTIVATE keeps a move from
    // taking the activation.
    return SetWindowPos(handle, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// ---- rectangles of windows

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
    if (!rect) return FALSE;
    // The desktop handle is answered from the host's screen size, before any window lookup.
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
    // A minimised window keeps its outer rectangle, so the empty client area has to be given
    // explicitly.
    if (window->minimised) {
        *rect = RECT{0, 0, 0, 0};
        return TRUE;
    }
    const RECT client = clientOnScreen(*window);
    *rect = RECT{0, 0, width(client), height(client)};
    return TRUE;
}

namespace {

// Shared by the two conversions below. When it returns false, origin is left unset and must not be
// read.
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

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
    POINT origin;
    if (!point || !clientOrigin(handle, origin)) return FALSE;
    // Widened before adding, so that an extreme input is clamped and does not overflow the sum.
    point->x = boundedCoordinate(static_cast<long long>(point->x) + origin.x);
    point->y = boundedCoordinate(static_cast<long long>(point->y) + origin.y);
    return TRUE;
}

// Undoes ClientToScreen as long as neither call had to clamp: with origin 104, 124 the point 114,
// 134 becomes 10, 10.
BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point) {
    POINT origin;
    if (!point || !clientOrigin(handle, origin)) return FALSE;
    point->x = boundedCoordinate(static_cast<long long>(point->x) - origin.x);
    point->y = boundedCoordinate(static_cast<long long>(point->y) - origin.y);
    return TRUE;
}

// The reverse of clientOnScreen, working from styles alone, so no window need exist yet. A 640 by
// 480 client with WS_OVERLAPPEDWINDOW and no menu becomes {-4, -24, 644, 484}.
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

// ---- plain rectangles

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT destination, const RECT* source) {
    if (!destination || !source) return FALSE;
    *destination = *source;
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Negative amounts shrink the rectangle and can turn it inside out: a width of 10 with dx -6 ends
// at -2, which IsRectEmpty counts as empty.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL WINAPI IntersectRect(LPRECT destination, const RECT* a, const RECT* b) {
    if (!destination || !a || !b) return FALSE;
    // Built in a local, so destination may be the same rectangle as a or b. {0, 0, 10, 10} with
    // {5, 5, 20, 20} gives {5, 5, 10, 10}; rectangles that just touch give an empty result.
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r) || IsRectEmpty(a) || IsRectEmpty(b)) {
        *destination = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *destination = r;
    return TRUE;
}

// The right and bottom edges lie outside: a rectangle from 0 to 10 holds 9 but not 10.
BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

// ---- the desktop

BOOL WINAPI SystemParametersInfoA(UINT action, UINT, void* pvParam, UINT) {
    if (action == SPI_GETWORKAREA) {
        if (!pvParam) return FALSE;
        *static_cast<RECT*>(pvParam) = workArea();
        return TRUE;
    }
    return FALSE;
}

int WINAPI GetSystemMetrics(int index) {
    // Metrics that do not depend on the display.
    static constexpr struct {
        int index;
        int value;
    } fixed[] = {
        {SM_CXVSCROLL, 16},   {SM_CYHSCROLL, 16},    {SM_CYCAPTION, captionY}, {SM_CXBORDER, borderX},
        {SM_CYBORDER, borderY}, {SM_CXDLGFRAME, dialogFrameX}, {SM_CYDLGFRAME, dialogFrameY},
        {SM_CXICON, 32},      {SM_CYICON, 32},       {SM_CXCURSOR, 32},        {SM_CYCURSOR, 32},
        {SM_CYMENU, menuY},   {SM_MOUSEPRESENT, 1},  {SM_CXMIN, minTrackX},    {SM_CYMIN, minTrackY},
        {SM_CXSIZE, 18},      {SM_CYSIZE, 18},       {SM_CXFRAME, frameX},     {SM_CYFRAME, frameY},
        {SM_CXMINTRACK, minTrackX}, {SM_CYMINTRACK, minTrackY}, {SM_CXEDGE, edgeX}, {SM_CYEDGE, edgeY},
        {SM_CXSMICON, 16},    {SM_CYSMICON, 16},     {SM_CMONITORS, 1},
    };
    for (const auto& m : fixed)
        if (m.index == index) return m.value;

    // The host is asked after the fixed table has no match, and an index known to neither gives 0.
    const RECT screen = screenRect();
    const RECT work = workArea();
    switch (index) {
        case SM_CXSCREEN: return width(screen);
        case SM_CYSCREEN: return height(screen);
        case SM_CXFULLSCREEN: return width(work);
        // The caption is taken off the work area: a height of 1040 gives 1020.
        case SM_CYFULLSCREEN: return height(work) - captionY;
        case SM_CXMAXTRACK: return width(screen) + maxTrackExtra;
        case SM_CYMAXTRACK: return height(screen) + maxTrackExtra;
        // Matches the default maximised size in queryMinMax for a window with a sizing frame and
        // no client edge: 1920 + 2 * 4 = 1928.
        case SM_CXMAXIMIZED: return width(work) + 2 * frameX;
        case SM_CYMAXIMIZED: return height(work) + 2 * frameY;
        default: return 0;
    }
}
