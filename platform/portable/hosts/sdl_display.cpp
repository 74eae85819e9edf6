// The SDL host's display: the desktop and full-screen modes it offers, switching to full screen
// and back, and the presentation of frames. In a window it shows the presented client area below
// the menu bar; in full screen it covers the screen and shows the display's mode, scaled with its
// aspect kept when the screen cannot switch to that mode. Frames are presented with SDL's
// software renderer through one streaming texture: the presented area of the primary surface is
// converted into it and drawn, with the menu on top.
#include "sdl_host_object.h"

#include <algorithm>

#include "sdl_pixels.h"

namespace portable::sdl {

namespace {

// The class background of the program's window (COLOR_WINDOW, white), shown until the first frame.
constexpr Uint8 windowBackground = 0xFF;
// Full-screen sizes offered besides the screen's own modes: the screen shows them scaled.
constexpr struct {
    int width, height;
} scaledSizes[] = {{640, 480}, {800, 600}};
// The layouts offered for every full-screen size; the texture conversion handles each.
constexpr PixelLayout fullScreenLayouts[] = {PixelLayout::Xrgb8888, PixelLayout::Rgb888, PixelLayout::Rgb565};

PixelLayout layoutOf(Uint32 format) {
    switch (SDL_BITSPERPIXEL(format)) {
        case 8: return PixelLayout::Palette8;
        case 15: return PixelLayout::Rgb555;
        case 16: return PixelLayout::Rgb565;
        default: return PixelLayout::Xrgb8888;  // 24-bit depth is stored in 32-bit pixels
    }
}

}  // namespace

bool SdlHost::createRenderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    return renderer_ != nullptr;
}

void SdlHost::destroyRenderer() {
    if (frame_) SDL_DestroyTexture(frame_);
    if (menuTexture_) SDL_DestroyTexture(menuTexture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    frame_ = menuTexture_ = nullptr;
    renderer_ = nullptr;
    frameWidth_ = frameHeight_ = menuTextureWidth_ = menuTextureHeight_ = 0;
    menuDrawn_ = MenuLook{};
    haveFrame_ = false;
}


DisplayMode SdlHost::desktopMode() {
    if (fullScreen_) return current_;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return DisplayMode{};
    return DisplayMode{mode.w, mode.h, layoutOf(mode.format), mode.refresh_rate};
}

std::vector<DisplayMode> SdlHost::displayModes() {
    std::vector<DisplayMode> modes;
    auto offer = [&modes](int width, int height, int refresh) {
        for (PixelLayout layout : fullScreenLayouts) {
            const DisplayMode mode{width, height, layout, refresh};
            if (std::find(modes.begin(), modes.end(), mode) == modes.end()) modes.push_back(mode);
        }
    };
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) offer(desktop.w, desktop.h, desktop.refresh_rate);
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0) offer(mode.w, mode.h, mode.refresh_rate);
    }
    for (const auto& size : scaledSizes) offer(size.width, size.height, 60);
    return modes;
}

RECT SdlHost::workArea() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return Host::workArea();
    return RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
}

bool SdlHost::setDisplayMode(const DisplayMode& mode) {
    if (mode.layout == PixelLayout::Palette8 || mode.width <= 0 || mode.height <= 0) return false;
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    bool switched = false;
    if (mode.width != desktop.w || mode.height != desktop.h) {
        // A mode of the screen's own list is switched to for real; any other size is shown
        // scaled on the desktop mode.
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count && !switched; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w != mode.width || m.h != mode.height) continue;
            switched = SDL_SetWindowDisplayMode(window_, &m) == 0 &&
                       SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
        }
    }
    if (!switched && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    fullScreenOutputWidth_ = switched ? mode.width : desktop.w;
    fullScreenOutputHeight_ = switched ? mode.height : desktop.h;
    if (!shown_) {
        SDL_ShowWindow(window_);
        shown_ = true;
    }
    fullScreen_ = true;
    current_ = mode;
    menu_.close();
    followScreenSaver();
    return true;
}

void SdlHost::restoreDisplayMode() {
    if (!fullScreen_) return;
    SDL_SetWindowFullscreen(window_, 0);
    fullScreen_ = false;
    followScreenSaver();
    haveFrame_ = false;  // the full-screen picture does not belong in the window
    applyWindowedGeometry(true);
    redraw();
}

void SdlHost::checkDesktopMode() {
    SDL_DisplayMode now{};
    if (SDL_GetDesktopDisplayMode(0, &now) != 0) return;
    if (now.w != lastDesktop_.w || now.h != lastDesktop_.h || now.format != lastDesktop_.format) {
        lastDesktop_ = now;
        ++foreignModeChanges_;
    }
}

Placement SdlHost::fullScreenPlacement() const {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    return fitKeepingAspect(current_.width, current_.height, outputWidth, outputHeight);
}

Placement SdlHost::pointerPlacement() const {
    return fitKeepingAspect(current_.width, current_.height, fullScreenOutputWidth_, fullScreenOutputHeight_);
}

void SdlHost::present(const PixelView& primary, const RECT& area, bool fullScreen) {
    if (!renderer_) return;
    const RECT clipped = clipToView(primary, area);
    const int width = clipped.right - clipped.left, height = clipped.bottom - clipped.top;
    if (width <= 0 || height <= 0) return;
    if (!frame_ || width != frameWidth_ || height != frameHeight_) {
        if (frame_) SDL_DestroyTexture(frame_);
        frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!frame_) return;
        frameWidth_ = width;
        frameHeight_ = height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) != 0) return;
    convertToXrgb(primary, clipped, static_cast<std::uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(frame_);
    frameArea_ = clipped;
    frameClientOrigin_ = POINT{layer_.client.left, layer_.client.top};
    haveFrame_ = fullScreen == fullScreen_;
    redraw();
}

void SdlHost::redraw() {
    if (!renderer_) return;
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    if (fullScreen_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (haveFrame_) {
            const Placement p = fullScreenPlacement();
            // The presented area is the whole display; a partial one lands in proportion.
            const SDL_Rect dst{p.x + static_cast<int>(std::int64_t{frameArea_.left} * p.width / std::max(current_.width, 1)),
                               p.y + static_cast<int>(std::int64_t{frameArea_.top} * p.height / std::max(current_.height, 1)),
                               static_cast<int>(std::int64_t{frameWidth_} * p.width / std::max(current_.width, 1)),
                               static_cast<int>(std::int64_t{frameHeight_} * p.height / std::max(current_.height, 1))};
            SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
        }
    } else {
        // Placed as it was in the client area: a window moved since still shows it whole.
        const SDL_Rect dst{frameArea_.left - frameClientOrigin_.x, frameArea_.top - frameClientOrigin_.y + menuOffset(),
                           frameWidth_, frameHeight_};
        // The class background shows wherever no frame lies (before the first one, for one).
        const bool covered = haveFrame_ && dst.x <= 0 && dst.y <= menuOffset() && dst.x + dst.w >= outputWidth &&
                             dst.y + dst.h >= outputHeight;
        if (!covered) {
            SDL_SetRenderDrawColor(renderer_, windowBackground, windowBackground, windowBackground, 255);
            SDL_RenderClear(renderer_);
        }
        if (haveFrame_) SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
        if (menuShown()) drawMenu(outputWidth);
    }
    SDL_RenderPresent(renderer_);
}


}  // namespace portable::sdl
