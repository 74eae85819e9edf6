// The SDL host in someone else's X window: the window is the display. Its size is the desktop's
// and the one full-screen mode there is (in each layout the texture conversion handles); a
// resize is a display mode changed by someone else, so that the program sets itself up again at
// the new size; its destruction is the end of the host (a Quit). Input belongs to the window's
// owner: the host passes none on.
#include "platform/portable/hosts/sdl/sdl_host_object.h"

namespace portable::sdl {

namespace {

// The layouts the full-screen display may take in the window; the texture conversion handles each.
constexpr PixelLayout foreignLayouts[] = {PixelLayout::Xrgb8888, PixelLayout::Rgb888, PixelLayout::Rgb565};

PixelLayout layoutOfWindow(Uint32 format) {
    return SDL_BITSPERPIXEL(format) == 16 ? PixelLayout::Rgb565 : PixelLayout::Xrgb8888;
}

}  // namespace

DisplayMode SdlHost::foreignWindowMode() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const PixelLayout layout = fullScreen_ ? current_.layout : layoutOfWindow(SDL_GetWindowPixelFormat(window_));
    return DisplayMode{width, height, layout, 60};
}

bool SdlHost::setForeignMode(const DisplayMode& mode) {
    const DisplayMode window = foreignWindowMode();
    if (mode.width != window.width || mode.height != window.height) return false;
    bool offered = false;
    for (const PixelLayout layout : foreignLayouts) offered = offered || layout == mode.layout;
    if (!offered) return false;
    fullScreen_ = true;
    current_ = mode;
    fullScreenOutputWidth_ = mode.width;
    fullScreenOutputHeight_ = mode.height;
    return true;
}

void SdlHost::translateForeign(const SDL_Event& e) {
    foreign_.take(e);
    if (e.type == SDL_QUIT) queue(HostEvent::Kind::Quit);  // SIGTERM or SIGINT
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        redraw();
    // Keys, buttons, pointer moves, focus and closing are the window owner's business.
}

void SdlHost::checkForeignWindow() {
    if (foreign_.gone()) {
        if (!foreignGoneReported_) queue(HostEvent::Kind::Quit);
        foreignGoneReported_ = true;
        return;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width == foreignWidth_ && height == foreignHeight_) return;
    const bool first = foreignWidth_ == 0;
    foreignWidth_ = width;
    foreignHeight_ = height;
    if (!first) {
        ++foreignModeChanges_;  // the program's display no longer fits the window
        ++lossCount_;
    }
}

}  // namespace portable::sdl
