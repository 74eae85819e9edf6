/*
 * Turns window style bits into border, caption and menu thicknesses, clamps coordinates, and asks
 * the host afresh for the screen and work area on each call, keeping no state between calls.
 */
#include "platform/portable/user/frame_model.h"

#include <algorithm>

#include "platform/portable/hosts/host.h"
#include "platform/portable/user/user.h"

namespace portable::user {

LONG boundedCoordinate(long long value) {
    constexpr long long limit = 1LL << 24;
    return static_cast<LONG>(std::clamp(value, -limit, limit));
}

// One border kind is chosen, then the client edge, caption and menu are added on top. A sizing
// frame with caption and menu gives left, right and bottom 4 and top 4 + 20 + 20 = 44.
FrameInsets frameInsets(DWORD style, DWORD exStyle, bool hasMenu) {
    FrameInsets in;
    LONG bx = 0, by = 0;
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
    if (exStyle & WS_EX_CLIENTEDGE) {
        bx += edgeX;
        by += edgeY;
    }
    in.left = in.right = bx;
    in.top = in.bottom = by;
    if ((style & WS_CAPTION) == WS_CAPTION) in.top += captionY;
    if (hasMenu) in.top += menuY;
    return in;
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

}  // namespace portable::user
