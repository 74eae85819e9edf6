// The SDL host's window: following the window layer's place, size and visibility, the icon from
// the program's resources, the answers to the host's own placement requests, and the cursor.
#include "platform/portable/hosts/sdl/sdl_host_object.h"

#include "platform/portable/resources/resource_table.h"
#include "platform/portable/hosts/sdl/sdl_icon.h"

namespace portable::sdl {

namespace {

constexpr int preferredIconSize = 48;

}  // namespace

void SdlHost::windowChanged(const HostWindowState& state) {
    if (inForeignWindow()) {
        // Someone else's window keeps its title, icon, place, size and visibility.
        layer_ = state;
        haveLayer_ = true;
        return;
    }
    const bool first = !haveLayer_;
    const HostWindowState before = layer_;
    layer_ = state;
    haveLayer_ = true;
    if (first || before.title != state.title) SDL_SetWindowTitle(window_, state.title.c_str());
    if (!iconSet_) setIconFromResources();
    refreshMenu();
    if (!fullScreen_) applyWindowedGeometry(first);
    if (state.visible && !shown_) {
        SDL_ShowWindow(window_);
        shown_ = true;
    } else if (!state.visible && shown_ && !fullScreen_) {
        SDL_HideWindow(window_);
        shown_ = false;
    }
    if (state.minimised && !minimised_) {
        SDL_MinimizeWindow(window_);
        minimised_ = true;
        followScreenSaver();
    } else if (!state.minimised && minimised_ && state.visible) {
        SDL_RestoreWindow(window_);
        minimised_ = false;
        followScreenSaver();
    }
    if (first || before.hasMenu != state.hasMenu) redraw();
}


void SdlHost::applyWindowedGeometry(bool force) {
    const int clientWidth = layer_.client.right - layer_.client.left;
    const int clientHeight = layer_.client.bottom - layer_.client.top;
    // A minimised or destroyed window has no client area to follow.
    if (!haveLayer_ || layer_.minimised || clientWidth <= 0 || clientHeight <= 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int width = clientWidth * scale_, height = (clientHeight + menuOffset()) * scale_;
    if (force || w != width || h != height) SDL_SetWindowSize(window_, width, height);
    // The window is placed where the layer keeps it only when the layer moved it; moves the user
    // makes travel the other way (WindowMoved).
    const POINT origin{layer_.client.left, layer_.client.top};
    if (force || origin.x != syncedClientOrigin_.x || origin.y != syncedClientOrigin_.y) {
        const POINT position{origin.x * scale_, (origin.y - menuOffset()) * scale_};
        syncedClientOrigin_ = origin;
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        // A window already in place gets no answer from the window manager: nothing to ask.
        if (x == position.x && y == position.y) return;
        SDL_SetWindowPosition(window_, position.x, position.y);
        placement_ = PlacementRequest{true, position, SDL_GetTicks(), 1};
    }
}

void SdlHost::setIconFromResources() {
    iconSet_ = true;  // one attempt: a missing or unreadable icon leaves SDL's own
    const ResourceTable& table = resourceTable();
    for (std::size_t i = 0; i < table.iconCount; ++i) {
        const IconResource& icon = table.icons[i];
        if (icon.id != settings_.iconResourceId) continue;
        IconImage image;
        if (!decodeIcon(icon.data, icon.size, preferredIconSize, image)) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                                  image.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return;
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
        return;
    }
}

POINT SdlHost::windowToScreen(int x, int y) const {
    if (fullScreen_) return placementToMode(pointerPlacement(), current_.width, current_.height, x, y);
    return POINT{layer_.client.left + x / scale_, layer_.client.top + y / scale_ - menuOffset()};
}

bool SdlHost::cursorPos(POINT& point) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    point = windowToScreen(gx - wx, gy - wy);
    return true;
}

bool SdlHost::setCursorPos(int x, int y) {
    if (inForeignWindow()) return false;  // the pointer is the window owner's (a moved one ends a screen saver)
    if (fullScreen_) {
        const POINT p = modeToPlacement(pointerPlacement(), current_.width, current_.height, x, y);
        SDL_WarpMouseInWindow(window_, p.x, p.y);
        return true;
    }
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    // The middle of the window pixels that show program pixel (x, y).
    const int half = scale_ / 2;
    return SDL_WarpMouseGlobal((x - layer_.client.left) * scale_ + half + wx,
                               (y - layer_.client.top + menuOffset()) * scale_ + half + wy) == 0;
}

// Whether a window move is the answer to the host's own placement request (nothing to report).
// The first answer to a fresh request is the one that counts: a wrong one is corrected once and
// not reported either; anything later is the user's or the window manager's own move.
bool SdlHost::placedAsAsked(int x, int y) {
    constexpr Uint32 answerWithinMs = 500;
    if (!placement_.pending) return false;
    if (SDL_GetTicks() - placement_.ticks > answerWithinMs) {
        placement_.pending = false;
        return false;
    }
    if (x == placement_.position.x && y == placement_.position.y) {
        placement_.pending = false;
        return true;
    }
    if (placement_.correctionsLeft > 0) {
        --placement_.correctionsLeft;
        placement_.ticks = SDL_GetTicks();
        SDL_SetWindowPosition(window_, placement_.position.x, placement_.position.y);
        return true;
    }
    placement_.pending = false;
    return false;
}

}  // namespace portable::sdl
