// The real-window host over SDL2.
//
// One SDL window stands for the program's main window. In a window it holds the menu bar (drawn
// and operated here, from the window layer's menu) above a client area of the layer's client
// size; in full screen it covers the screen and shows the display's mode, scaled with its aspect
// kept when the screen cannot switch to that mode. Frames are presented with SDL's software
// renderer through one streaming texture: the presented area of the primary surface is
// converted into it and drawn, with the menu on top.
#include "sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <deque>

#include "platform/portable/font8x16.h"
#include "platform/portable/resource_table.h"
#include "platform/portable/user.h"
#include "platform/portable/user_host.h"
#include "sdl_boxes.h"
#include "sdl_icon.h"
#include "sdl_keys.h"
#include "sdl_layout.h"
#include "sdl_menu.h"
#include "sdl_pixels.h"

namespace portable {

namespace {

using namespace sdl;

constexpr UINT iconResourceId = 101;
constexpr int preferredIconSize = 48;
constexpr int initialWidth = 720;
constexpr int initialHeight = 540;
// The class background of the program's window (COLOR_WINDOW, white), shown until the first frame.
constexpr Uint8 windowBackground = 0xFF;
// Full-screen sizes offered besides the screen's own modes: the screen shows them scaled.
constexpr struct {
    int width, height;
} scaledSizes[] = {{640, 480}, {800, 600}};
// The layouts offered for every full-screen size; the texture conversion handles each.
constexpr PixelLayout fullScreenLayouts[] = {PixelLayout::Xrgb8888, PixelLayout::Rgb888, PixelLayout::Rgb565};

const std::uint8_t* fontGlyph(unsigned char c) {
    if (c < font8x16First || c > font8x16Last) return nullptr;
    return font8x16Glyphs[c - font8x16First];
}

PixelLayout layoutOf(Uint32 format) {
    switch (SDL_BITSPERPIXEL(format)) {
        case 8: return PixelLayout::Palette8;
        case 15: return PixelLayout::Rgb555;
        case 16: return PixelLayout::Rgb565;
        default: return PixelLayout::Xrgb8888;  // 24-bit depth is stored in 32-bit pixels
    }
}

std::vector<MenuPopup> popupsOf(const std::vector<MenuEntry>& entries) {
    std::vector<MenuPopup> popups;
    for (const MenuEntry& entry : entries) {
        if (entry.kind != MenuEntry::Kind::Popup) continue;
        MenuPopup popup;
        std::string ignored;
        parseMenuText(entry.text, popup.title, popup.underline, ignored);
        for (const MenuEntry& child : entry.children) {
            MenuLine line;
            line.separator = child.kind == MenuEntry::Kind::Separator;
            line.id = child.id;
            if (!line.separator) parseMenuText(child.text, line.label, line.underline, line.accelerator);
            popup.lines.push_back(std::move(line));
        }
        popups.push_back(std::move(popup));
    }
    return popups;
}

class SdlHost final : public Host {
public:
    ~SdlHost() override;
    bool start(std::string& error);

    // ---- clock
    LONGLONG counterFrequency() override { return static_cast<LONGLONG>(SDL_GetPerformanceFrequency()); }
    LONGLONG counterTicks() override { return static_cast<LONGLONG>(SDL_GetPerformanceCounter()); }
    DWORD milliseconds() override { return SDL_GetTicks(); }
    void sleep(DWORD ms) override { SDL_Delay(ms); }

    // ---- display
    DisplayMode desktopMode() override;
    std::vector<DisplayMode> displayModes() override;
    RECT workArea() override;
    bool setDisplayMode(const DisplayMode& mode) override;
    void restoreDisplayMode() override;
    std::uint32_t displayLossCount() override { return lossCount_; }
    std::uint32_t foreignModeChangeCount() override { return foreignModeChanges_; }
    void present(const PixelView& primary, const RECT& area, bool fullScreen) override;

    // ---- input and windows
    bool pollEvent(HostEvent& event) override;
    void waitEvent() override;
    bool cursorPos(POINT& point) override;
    bool setCursorPos(int x, int y) override;
    void windowChanged(const HostWindowState& state) override;

    // ---- modal boxes
    int messageBox(const std::string& text, const std::string& caption, UINT type) override;
    int runDialog(const DialogContent& content) override;

private:
    // Events
    void translate(const SDL_Event& event);
    void translateWindowEvent(const SDL_WindowEvent& event);
    void translateKey(const SDL_KeyboardEvent& event);
    bool placedAsAsked(int x, int y);
    void translateButton(const SDL_MouseButtonEvent& event);
    void translateMotion(const SDL_MouseMotionEvent& event);
    bool menuKey(const SDL_KeyboardEvent& event, int virtualKey);
    void chooseFromMenu(UINT id);
    void queue(HostEvent::Kind kind) {
        HostEvent e;
        e.kind = kind;
        pending_.push_back(e);
    }
    void checkDesktopMode();

    // Window geometry
    bool menuShown() const { return !fullScreen_ && layer_.hasMenu && !menu_.empty(); }
    int menuOffset() const { return menuShown() ? MenuBar::barHeight : 0; }
    void applyWindowedGeometry(bool force);
    POINT windowToScreen(int x, int y) const;
    Placement fullScreenPlacement() const;  // where the picture is drawn now
    Placement pointerPlacement() const;     // where it is once the window covers the screen

    // Drawing
    bool createRenderer();
    void destroyRenderer();
    void redraw();
    void drawMenu(int windowWidth);
    void setIconFromResources();
    void refreshMenu();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;  // the last presented area, in 0x00RRGGBB
    int frameWidth_ = 0, frameHeight_ = 0;
    RECT frameArea_{0, 0, 0, 0};     // where it came from on the primary (screen coordinates)
    POINT frameClientOrigin_{0, 0};  // the window's client origin when it was presented
    bool haveFrame_ = false;
    SDL_Texture* menuTexture_ = nullptr;  // the bar and the open popup, in 0x00RRGGBB
    int menuTextureWidth_ = 0, menuTextureHeight_ = 0;
    std::vector<std::uint32_t> menuPixels_;
    // What the menu texture shows, so that it is drawn again only when that changes.
    struct MenuLook {
        int openPopup = -2, highlighted = -2, width = 0;
        unsigned version = 0;
        bool operator==(const MenuLook&) const = default;
    };
    MenuLook menuDrawn_;
    unsigned menuVersion_ = 1;

    HostWindowState layer_;  // the window as the layer keeps it
    bool haveLayer_ = false;
    bool shown_ = false;
    bool minimised_ = false;
    bool iconSet_ = false;
    POINT syncedClientOrigin_{-1000000, -1000000};  // the client origin both sides agree on
    // A placement the host asked the window manager for, awaiting its confirmation. The first
    // placement after mapping the window or leaving full screen can land off by the frame's
    // size (the frame is not known yet), so a different answer is corrected once.
    struct PlacementRequest {
        bool pending = false;
        POINT position{0, 0};
        Uint32 ticks = 0;
        int correctionsLeft = 0;
    } placement_;
    HMENU menuHandle_ = nullptr;
    bool menuHadItems_ = false;
    MenuBar menu_;
    std::bitset<SDL_NUM_SCANCODES> swallowedKeys_;  // pressed while the menu had the keyboard
    std::bitset<8> swallowedButtons_;

    bool fullScreen_ = false;
    DisplayMode current_;      // the mode the layer set while full screen
    // The size the full-screen window takes (the switched mode, or the desktop when shown
    // scaled); the pointer is mapped with it even while the window is still growing.
    int fullScreenOutputWidth_ = 0, fullScreenOutputHeight_ = 0;
    SDL_DisplayMode lastDesktop_{};
    std::uint32_t lossCount_ = 0;
    std::uint32_t foreignModeChanges_ = 0;

    std::deque<HostEvent> pending_;
};

SdlHost::~SdlHost() {
    destroyRenderer();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool SdlHost::start(std::string& error) {
    // Software presentation: converting and drawing one 720 x 540 frame costs about a
    // millisecond of one core, several times less than an OpenGL path under a software GL.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Closing the window is the program's decision (WM_CLOSE), not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A full-screen window that loses the focus stays up and goes on animating, at the slower
    // pace of an inactive window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Without a display server SDL falls back to drawing into memory; a player that nobody can
    // see is no use, so that counts as no display unless it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
        error = "no display server to show the window on (is DISPLAY or WAYLAND_DISPLAY set?)";
        return false;
    }
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, initialWidth,
                               initialHeight + MenuBar::barHeight, SDL_WINDOW_HIDDEN);
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    if (!createRenderer()) {
        error = SDL_GetError();
        return false;
    }
    SDL_GetDesktopDisplayMode(0, &lastDesktop_);
    return true;
}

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

// ---- display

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
    return true;
}

void SdlHost::restoreDisplayMode() {
    if (!fullScreen_) return;
    SDL_SetWindowFullscreen(window_, 0);
    fullScreen_ = false;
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

void SdlHost::drawMenu(int windowWidth) {
    const MenuRect popup = menu_.popupRect();
    const int width = std::max(windowWidth, popup.x + popup.width);
    const int height = std::max(MenuBar::barHeight, popup.y + popup.height);
    if (!menuTexture_ || width != menuTextureWidth_ || height != menuTextureHeight_) {
        if (menuTexture_) SDL_DestroyTexture(menuTexture_);
        menuTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!menuTexture_) return;
        menuTextureWidth_ = width;
        menuTextureHeight_ = height;
        menuDrawn_ = MenuLook{};
    }
    const MenuLook look{menu_.openPopup(), menu_.highlighted(), width, menuVersion_};
    if (!(look == menuDrawn_)) {
        menuPixels_.assign(static_cast<std::size_t>(width) * height, 0);
        menu_.draw(menuPixels_.data(), width, width, height, fontGlyph);
        SDL_UpdateTexture(menuTexture_, nullptr, menuPixels_.data(), width * 4);
        menuDrawn_ = look;
    }
    // The bar and the open popup are opaque: each is copied as it is, nothing is blended.
    const SDL_Rect bar{0, 0, windowWidth, MenuBar::barHeight};
    SDL_RenderCopy(renderer_, menuTexture_, &bar, &bar);
    if (menu_.isOpen()) {
        const SDL_Rect box{popup.x, popup.y, popup.width, popup.height};
        SDL_RenderCopy(renderer_, menuTexture_, &box, &box);
    }
}

// ---- window state

void SdlHost::windowChanged(const HostWindowState& state) {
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
    } else if (!state.minimised && minimised_ && state.visible) {
        SDL_RestoreWindow(window_);
        minimised_ = false;
    }
    if (first || before.hasMenu != state.hasMenu) redraw();
}

void SdlHost::refreshMenu() {
    const HWND main = mainWindow();
    const HMENU menu = main ? GetMenu(main) : nullptr;
    if (menu == menuHandle_ && menuHadItems_) return;
    menuHandle_ = menu;
    std::vector<MenuPopup> popups = popupsOf(menuItems(menu));
    menuHadItems_ = !popups.empty();
    menu_.setPopups(std::move(popups));
    ++menuVersion_;
}

void SdlHost::applyWindowedGeometry(bool force) {
    const int clientWidth = layer_.client.right - layer_.client.left;
    const int clientHeight = layer_.client.bottom - layer_.client.top;
    // A minimised or destroyed window has no client area to follow.
    if (!haveLayer_ || layer_.minimised || clientWidth <= 0 || clientHeight <= 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (force || w != clientWidth || h != clientHeight + menuOffset())
        SDL_SetWindowSize(window_, clientWidth, clientHeight + menuOffset());
    // The window is placed where the layer keeps it only when the layer moved it; moves the user
    // makes travel the other way (WindowMoved).
    const POINT origin{layer_.client.left, layer_.client.top};
    if (force || origin.x != syncedClientOrigin_.x || origin.y != syncedClientOrigin_.y) {
        const POINT position{origin.x, origin.y - menuOffset()};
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
        if (icon.id != iconResourceId) continue;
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
    return POINT{layer_.client.left + x, layer_.client.top + y - menuOffset()};
}

bool SdlHost::cursorPos(POINT& point) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    point = windowToScreen(gx - wx, gy - wy);
    return true;
}

bool SdlHost::setCursorPos(int x, int y) {
    if (fullScreen_) {
        const POINT p = modeToPlacement(pointerPlacement(), current_.width, current_.height, x, y);
        SDL_WarpMouseInWindow(window_, p.x, p.y);
        return true;
    }
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    return SDL_WarpMouseGlobal(x - layer_.client.left + wx, y - layer_.client.top + menuOffset() + wy) == 0;
}

// ---- events

bool SdlHost::pollEvent(HostEvent& event) {
    SDL_Event e;
    while (pending_.empty() && SDL_PollEvent(&e)) translate(e);
    if (pending_.empty()) {
        checkDesktopMode();
        return false;
    }
    event = pending_.front();
    pending_.pop_front();
    return true;
}

void SdlHost::waitEvent() {
    if (pending_.empty()) SDL_WaitEvent(nullptr);
}

void SdlHost::translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: queue(HostEvent::Kind::Quit); break;
        case SDL_WINDOWEVENT: translateWindowEvent(e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: translateKey(e.key); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: translateButton(e.button); break;
        case SDL_MOUSEMOTION: translateMotion(e.motion); break;
        case SDL_DISPLAYEVENT:
            // A screen came, went or turned: the mode the program set up may be gone.
            ++foreignModeChanges_;
            checkDesktopMode();
            break;
        case SDL_RENDER_TARGETS_RESET: ++lossCount_; break;
        case SDL_RENDER_DEVICE_RESET:
            ++lossCount_;
            destroyRenderer();
            createRenderer();
            break;
        default: break;
    }
}

void SdlHost::translateWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: redraw(); break;
        case SDL_WINDOWEVENT_MOVED: {
            // Moves of a window the layer hid or destroyed (the window manager letting go of it)
            // are nobody's business.
            if (fullScreen_ || !haveLayer_ || !layer_.visible) break;
            if (placedAsAsked(e.data1, e.data2)) break;
            const POINT origin{e.data1, e.data2 + menuOffset()};
            if (origin.x == syncedClientOrigin_.x && origin.y == syncedClientOrigin_.y) break;
            syncedClientOrigin_ = origin;
            HostEvent moved;
            moved.kind = HostEvent::Kind::WindowMoved;
            moved.x = origin.x - (layer_.client.left - layer_.outer.left);
            moved.y = origin.y - (layer_.client.top - layer_.outer.top);
            pending_.push_back(moved);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            menu_.close();
            queue(HostEvent::Kind::Minimise);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (!minimised_) break;  // leaving a maximised or full-screen state is no restore
            minimised_ = false;
            queue(HostEvent::Kind::Restore);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: queue(HostEvent::Kind::Activate); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (menu_.isOpen()) {
                menu_.close();
                redraw();
            }
            queue(HostEvent::Kind::Deactivate);
            break;
        case SDL_WINDOWEVENT_CLOSE: queue(HostEvent::Kind::Close); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: checkDesktopMode(); break;
        default: break;
    }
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

void SdlHost::translateKey(const SDL_KeyboardEvent& e) {
    const bool down = e.type == SDL_KEYDOWN;
    const int virtualKey = virtualKeyFor(e.keysym.sym);
    if (virtualKey == 0) return;
    // Held keys repeat no commands: each press is one key-down and one key-up.
    if (down && e.repeat) return;
    const SDL_Scancode code = e.keysym.scancode;
    if (!down && swallowedKeys_.test(code)) {
        swallowedKeys_.reset(code);
        return;
    }
    if (down && menuKey(e, virtualKey)) {
        swallowedKeys_.set(code);
        return;
    }
    HostEvent key;
    key.kind = down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
    key.virtualKey = virtualKey;
    key.alt = (e.keysym.mod & KMOD_ALT) != 0;
    key.shift = (e.keysym.mod & KMOD_SHIFT) != 0;
    key.control = (e.keysym.mod & KMOD_CTRL) != 0;
    pending_.push_back(key);
}

// Keys that operate the menu: Alt with a title's mnemonic opens its popup; while a popup is
// open the arrows move, Enter chooses, Esc or Alt closes, an item's mnemonic chooses it.
bool SdlHost::menuKey(const SDL_KeyboardEvent& e, int virtualKey) {
    if (!menuShown()) return false;
    if (!menu_.isOpen()) {
        if (!(e.keysym.mod & KMOD_ALT) || (e.keysym.mod & (KMOD_CTRL | KMOD_SHIFT))) return false;
        const int popup = menu_.popupWithMnemonic(static_cast<char>(virtualKey));
        if (popup < 0) return false;
        menu_.open(popup);
        menu_.moveHighlight(1);
        redraw();
        return true;
    }
    switch (virtualKey) {
        case 0x1B:  // Esc
        case 0x12:  // Alt
            menu_.close();
            break;
        case 0x26: menu_.moveHighlight(-1); break;  // Up
        case 0x28: menu_.moveHighlight(1); break;   // Down
        case 0x0D:                                  // Enter
            chooseFromMenu(menu_.highlightedCommand());
            return true;
        default: {
            const int line = menu_.lineWithMnemonic(static_cast<char>(virtualKey));
            if (line >= 0) {
                chooseFromMenu(menu_.commandAt(line));
                return true;
            }
            break;
        }
    }
    redraw();
    return true;
}

void SdlHost::chooseFromMenu(UINT id) {
    menu_.close();
    redraw();
    const HWND main = mainWindow();
    if (id != 0 && main) chooseMenuItem(main, id);
}

void SdlHost::translateButton(const SDL_MouseButtonEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    const int button = e.button == SDL_BUTTON_LEFT ? 0 : e.button == SDL_BUTTON_RIGHT ? 1 : e.button == SDL_BUTTON_MIDDLE ? 2 : -1;
    if (button < 0) return;
    if (!down && swallowedButtons_.test(button)) {
        swallowedButtons_.reset(button);
        // Releasing over an item after pressing on the title chooses it, as a drag through a menu does.
        if (menu_.isOpen() && menu_.lineAt(e.x, e.y) >= 0) chooseFromMenu(menu_.commandAt(menu_.lineAt(e.x, e.y)));
        return;
    }
    if (down && menu_.isOpen()) {
        swallowedButtons_.set(button);
        const int line = menu_.lineAt(e.x, e.y);
        const int title = menu_.titleAt(e.x, e.y);
        if (line >= 0) {
            swallowedButtons_.reset(button);
            chooseFromMenu(menu_.commandAt(line));
            swallowedButtons_.set(button);
        } else if (title >= 0 && title != menu_.openPopup()) {
            menu_.open(title);
            redraw();
        } else {
            menu_.close();
            redraw();
        }
        return;
    }
    if (down && menuShown() && e.y < MenuBar::barHeight) {
        swallowedButtons_.set(button);
        const int title = menu_.titleAt(e.x, e.y);
        if (title >= 0 && button == 0) {
            menu_.open(title);
            redraw();
        }
        return;
    }
    HostEvent click;
    click.kind = down ? HostEvent::Kind::MouseDown : HostEvent::Kind::MouseUp;
    click.button = button;
    const POINT p = windowToScreen(e.x, e.y);
    click.x = p.x;
    click.y = p.y;
    const SDL_Keymod mod = SDL_GetModState();
    click.alt = (mod & KMOD_ALT) != 0;
    click.shift = (mod & KMOD_SHIFT) != 0;
    click.control = (mod & KMOD_CTRL) != 0;
    pending_.push_back(click);
}

void SdlHost::translateMotion(const SDL_MouseMotionEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    if (menu_.isOpen()) {
        const int title = menu_.titleAt(e.x, e.y);
        const int line = menu_.lineAt(e.x, e.y);
        if (title >= 0 && title != menu_.openPopup()) {
            menu_.open(title);
            redraw();
        } else if (line != menu_.highlighted() && (line >= 0 || menu_.popupRect().contains(e.x, e.y))) {
            menu_.highlight(line);
            redraw();
        }
        return;
    }
    if (menuShown() && e.y < MenuBar::barHeight) return;
    HostEvent move;
    move.kind = HostEvent::Kind::MouseMove;
    const POINT p = windowToScreen(e.x, e.y);
    move.x = p.x;
    move.y = p.y;
    pending_.push_back(move);
}

// ---- modal boxes

int SdlHost::messageBox(const std::string& text, const std::string& caption, UINT type) {
    return showMessageBox(shown_ ? window_ : nullptr, text, caption, type);
}

int SdlHost::runDialog(const DialogContent& content) { return showDialog(shown_ ? window_ : nullptr, content); }

}  // namespace

SdlHostStart createSdlHost() {
    SdlHostStart result;
    auto host = std::make_unique<SdlHost>();
    if (!host->start(result.error)) return result;
    result.host = std::move(host);
    return result;
}

}  // namespace portable
