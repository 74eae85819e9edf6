// The SDL host's display: the desktop and full-screen modes it offers, switching to full screen
// and back, and the presentation of frames. In a window it shows the presented client area below
// the menu bar; in full screen it covers the screen and shows the display's mode, scaled with its
// aspect kept when the screen cannot switch to that mode. The frames go through the road the
// host started with (sdl_frame_road.h), which paints or draws them straight into the window.
#include "platform/portable/hosts/sdl/sdl_host_object.h"

#include <algorithm>
#include <ctime>


namespace portable::sdl {

namespace {

double threadCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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

DisplayMode SdlHost::desktopMode() {
    if (inForeignWindow()) return foreignWindowMode();
    if (fullScreen_) return current_;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return DisplayMode{};
    return DisplayMode{mode.w / scale_, mode.h / scale_, layoutOf(mode.format), mode.refresh_rate};
}

std::vector<DisplayMode> SdlHost::displayModes() {
    std::vector<DisplayMode> modes;
    auto offer = [&modes](int width, int height, int refresh) {
        for (PixelLayout layout : fullScreenLayouts) {
            const DisplayMode mode{width, height, layout, refresh};
            if (std::find(modes.begin(), modes.end(), mode) == modes.end()) modes.push_back(mode);
        }
    };
    if (inForeignWindow()) {
        // Someone else's window offers its own size only.
        const DisplayMode window = foreignWindowMode();
        offer(window.width, window.height, window.refreshRate);
        return modes;
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) offer(desktop.w / scale_, desktop.h / scale_, desktop.refresh_rate);
    // On a scaled desktop the screen keeps its mode and shows the program's full screen scaled.
    const int count = scale_ == 1 ? SDL_GetNumDisplayModes(0) : 0;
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
    return RECT{usable.x / scale_, usable.y / scale_, (usable.x + usable.w) / scale_, (usable.y + usable.h) / scale_};
}

bool SdlHost::setDisplayMode(const DisplayMode& mode) {
    if (mode.layout == PixelLayout::Palette8 || mode.width <= 0 || mode.height <= 0) return false;
    if (inForeignWindow()) return setForeignMode(mode);
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    bool switched = false;
    if (scale_ == 1 && (mode.width != desktop.w || mode.height != desktop.h)) {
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
    if (inForeignWindow()) {
        fullScreen_ = false;  // nothing of the window to put back
        return;
    }
    SDL_SetWindowFullscreen(window_, 0);
    fullScreen_ = false;
    followScreenSaver();
    if (road_) road_->forgetFrame();  // the full-screen picture does not belong in the window
    applyWindowedGeometry(true);
    redraw();
}

void SdlHost::checkDesktopMode() {
    if (inForeignWindow()) {
        checkForeignWindow();
        return;
    }
    SDL_DisplayMode now{};
    if (SDL_GetDesktopDisplayMode(0, &now) != 0) return;
    if (now.w != lastDesktop_.w || now.h != lastDesktop_.h || now.format != lastDesktop_.format) {
        lastDesktop_ = now;
        ++foreignModeChanges_;
    }
}

Placement SdlHost::fullScreenPlacement() const {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSizeInPixels(window_, &outputWidth, &outputHeight);
    return fitKeepingAspect(current_.width, current_.height, outputWidth, outputHeight);
}

Placement SdlHost::pointerPlacement() const {
    return fitKeepingAspect(current_.width, current_.height, fullScreenOutputWidth_, fullScreenOutputHeight_);
}

bool SdlHost::startRoad(std::string& error) {
    // Someone else's window has the visual its owner chose, which need take no GL context: the
    // frames go into it through SDL's own framebuffer of it.
    if (inForeignWindow()) {
        road_ = makeSoftwareRoad(window_);
        return road_ != nullptr;
    }
    std::string warning;
    const RoadChoice choice = roadFromEnvironment(warning);
    if (!warning.empty()) SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", warning.c_str());
    if (choice == RoadChoice::Gpu || (choice == RoadChoice::Automatic && gpuRendererAvailable())) {
        road_ = makeGpuRoad(window_, error);
        if (road_) return true;
        if (choice == RoadChoice::Gpu) return false;  // asked for by name: no quiet fallback
    }
    road_ = makeSoftwareRoad(window_);
    return road_ != nullptr;
}

void SdlHost::reportRoad() const {
    // Said only to whoever chose a road: which one the frames take.
    if (!road_ || !SDL_getenv("TAVRELLE_PRESENT")) return;
    SDL_Log("presenting through the %s road", road_->name());
}

void SdlHost::reportFrames() const {
    // And at the end what they cost this thread (the program's own; a GL driver's threads apart).
    if (!road_ || !SDL_getenv("TAVRELLE_PRESENT") || framesShown_ < 2) return;
    const double perFrameMs = 1000.0 * (threadCpuSeconds() - firstFrameCpuSeconds_) / static_cast<double>(framesShown_ - 1);
    SDL_Log("presented %llu frames through the %s road, %.3f ms of the main thread's CPU a frame",
            static_cast<unsigned long long>(framesShown_), road_->name(), perFrameMs);
}

WindowLook SdlHost::look() {
    WindowLook look;
    look.scale = scale_;
    look.fullScreen = fullScreen_;
    int outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSizeInPixels(window_, &outputWidth, &outputHeight);
    if (fullScreen_) {
        const Placement p = fullScreenPlacement();
        look.framePlace = RECT{p.x, p.y, p.x + p.width, p.y + p.height};
        look.frameVisible = RECT{0, 0, outputWidth, outputHeight};
        look.background = 0;
        return look;
    }
    // The display's pixel (x, y) shows at the window's pixel ((x - client left) x scale, ...)
    // below the menu bar.
    const DisplayMode desktop = desktopMode();
    const int top = menuOffset() * scale_;
    look.framePlace = RECT{-layer_.client.left * scale_, top - layer_.client.top * scale_,
                           (desktop.width - layer_.client.left) * scale_, top + (desktop.height - layer_.client.top) * scale_};
    look.frameVisible = RECT{0, top, outputWidth, outputHeight};
    look.background = windowBackground;
    if (menuShown()) {
        drawMenu(outputWidth / scale_);
        look.menuPixels = menuPixels_.data();
        look.menuWidth = menuPixelsWidth_;
        look.menuHeight = menuPixelsHeight_;
        look.bar = MenuRect{0, 0, outputWidth / scale_, MenuBar::barHeight};
        look.popup = menu_.popupRect();
        look.menuVersion = menuPixelsVersion_;
    }
    return look;
}

void SdlHost::presentFrame(const ComposedFrame& primary, const RECT& area, bool fullScreen) {
    // A frame of the other kind of display (the last windowed one after the switch, say) is not shown.
    if (!road_ || fullScreen != fullScreen_ || foreign_.gone()) return;
    road_->showFrame(primary, area, look());
    if (framesShown_++ == 0) firstFrameCpuSeconds_ = threadCpuSeconds();
}

void SdlHost::present(const PixelView& primary, const RECT& area, bool fullScreen) {
    FrameStep whole;
    whole.kind = FrameStep::Kind::Copy;
    whole.clip = RECT{0, 0, primary.width, primary.height};
    whole.dstRect = whole.srcRect = whole.clip;
    whole.source = primary;
    whole.sourceId = ~std::uint64_t{0};  // a view of its own: its pixels count as new every time
    whole.sourceVersion = ++wholeViews_;
    ComposedFrame frame;
    frame.width = primary.width;
    frame.height = primary.height;
    frame.layout = primary.layout;
    frame.palette = primary.palette;
    frame.steps = &whole;
    frame.stepCount = 1;
    presentFrame(frame, area, fullScreen);
}

void SdlHost::redraw() {
    if (road_) road_->refresh(look());
}

}  // namespace portable::sdl
