// The software road: frames painted straight into SDL's window surface (the framebuffer the
// window system shows), and only the changed rectangles handed on.
#include <algorithm>
#include <vector>

#include "platform/portable/hosts/frame_painter.h"
#include "platform/portable/hosts/sdl/sdl_frame_road.h"

namespace portable::sdl {

namespace {

// Formats with and without an alpha channel share a layout, as the window has no use for alpha.
// Any other format, such as a palette one, gives false and leaves `layout` untouched; surfaceReady
// then fails and nothing is drawn.
bool layoutOfSurface(Uint32 format, PixelLayout& layout) {
    switch (format) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_ARGB8888: layout = PixelLayout::Xrgb8888; return true;
        case SDL_PIXELFORMAT_BGR888:
        case SDL_PIXELFORMAT_ABGR8888: layout = PixelLayout::Xbgr8888; return true;
        case SDL_PIXELFORMAT_RGB565: layout = PixelLayout::Rgb565; return true;
        case SDL_PIXELFORMAT_RGB555: layout = PixelLayout::Rgb555; return true;
        case SDL_PIXELFORMAT_BGR24: layout = PixelLayout::Rgb888; return true;  // bytes blue, green, red
        default: return false;
    }
}

// RECT keeps right and bottom edges, SDL_Rect a size: {10, 20, 110, 70} becomes x 10, y 20, width
// 100, height 50.
SDL_Rect toSdl(const RECT& r) {
    return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A rectangle wholly outside comes out empty, never with a negative size: left 700, right 800 in a
// width of 640 first gives right 640, which is then raised to 700.
RECT clampTo(const RECT& r, int width, int height) {
    RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width),
           std::min<LONG>(r.bottom, height)};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

bool emptyRect(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Both entry points run surfaceReady first, then draw between lock and unlock, and last hand the
// pixels to SDL. The popup lies in the same surface as the frame, so what it covers is kept in
// under_ and put back by restoreUnderPopup when it closes or the menu changes.
class SoftwareRoad final : public FrameRoad {
public:
    explicit SoftwareRoad(SDL_Window* window) : window_(window) {}
    const char* name() const override { return "software"; }

    void showFrame(const ComposedFrame& frame, const RECT& area, const WindowLook& look) override {
        if (!surfaceReady(look)) return;
        PaintTarget out = target();
        out.place = look.framePlace;
        // The frame shows only inside its visible part: clip the placement's output to it.
        const RECT shown = clampTo(outputRect(frame, area, out), surface_->w, surface_->h);
        RECT visible = clampTo(look.frameVisible, surface_->w, surface_->h);
        // The intersection of two rectangles that do not meet has crossed edges, which emptyRect
        // counts as empty too.
        visible = RECT{std::max(visible.left, shown.left), std::max(visible.top, shown.top),
                       std::min(visible.right, shown.right), std::min(visible.bottom, shown.bottom)};
        if (emptyRect(visible)) return;
        if (!lock()) return;
        paintClipped(frame, area, out, visible);
        haveFrame_ = true;
        lastVisible_ = visible;
        // The new frame has just painted over an open popup, so the popup is drawn again on top,
        // and the pixels kept for under it are now this frame's. This also sets popupRect_, which
        // the update list below reads.
        const bool popup = drawPopup(look);
        unlock();
        SDL_Rect rects[2] = {toSdl(visible), toSdl(popupRect_)};
        SDL_UpdateWindowSurfaceRects(window_, rects, popup ? 2 : 1);
    }

    // The whole window is handed on, since a closed popup, a new bar or a cleared background may
    // each have changed a different part of it.
    void refresh(const WindowLook& look) override {
        if (!surfaceReady(look)) return;
        if (!lock()) return;
        drawMenu(look);
        unlock();
        SDL_UpdateWindowSurface(window_);
    }

    void forgetFrame() override {
        haveFrame_ = false;
        // A default key has a null surface, which equals no surface that surfaceReady gets past
        // its check.
        lookKey_ = LookKey{};  // the next look clears the window
    }

private:
    // What decides the pixels around the frame: when it changes, the window is cleared once.
    struct LookKey {
        SDL_Surface* surface = nullptr;
        int width = 0, height = 0;
        RECT place{0, 0, 0, 0};
        bool fullScreen = false;
        std::uint8_t background = 0;
        bool operator==(const LookKey& o) const {
            return surface == o.surface && width == o.width && height == o.height && place.left == o.place.left &&
                   place.top == o.place.top && place.right == o.place.right && place.bottom == o.place.bottom &&
                   fullScreen == o.fullScreen && background == o.background;
        }
    };

    // Fetches the surface on every call, because SDL makes the old one invalid when the window is
    // resized. The other drawing methods rely on the surface_ and layout_ set here, so they may
    // run only after this has returned true.
    bool surfaceReady(const WindowLook& look) {
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_ || !layoutOfSurface(surface_->format->format, layout_)) return false;
        const LookKey key{surface_, surface_->w, surface_->h, look.framePlace, look.fullScreen, look.background};
        if (!(key == lookKey_)) {
            // A new framebuffer, size or placement: everything around the frame is drawn anew.
            lookKey_ = key;
            haveFrame_ = false;
            // Clearing wiped the bar as well; 0 differs from any non-zero menu version, so the
            // next drawMenu paints it again.
            menuDrawnVersion_ = 0;
            // The pixels in under_ belong to the picture before the clearing and must not be put
            // back over the new one.
            popupShown_ = false;
            if (!lock()) return false;
            const Uint32 grey = SDL_MapRGB(surface_->format, look.background, look.background, look.background);
            SDL_FillRect(surface_, nullptr, grey);
            unlock();
        }
        return true;
    }

    // A surface that needs no locking counts as locked; unlock makes the same test, so the two
    // stay paired.
    bool lock() { return !SDL_MUSTLOCK(surface_) || SDL_LockSurface(surface_) == 0; }
    void unlock() {
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    }

    PaintTarget target() const {
        PaintTarget out;
        out.pixels = static_cast<std::uint8_t*>(surface_->pixels);
        out.width = surface_->w;
        out.height = surface_->h;
        out.pitch = surface_->pitch;
        out.layout = layout_;
        return out;
    }

    // Paints `frame` through `out` but writes only inside `visible` (output pixels).
    void paintClipped(const ComposedFrame& frame, const RECT& area, PaintTarget out, const RECT& visible) {
        const int bytes = bytesPerPixel(layout_);
        // Clips by moving the origin: the target starts at the corner of `visible` and `place`
        // shifts back by as much, so each pixel still lands where it would have. With `visible` at
        // (40, 30), a pitch of 2560 and 4 bytes per pixel, the start moves by 30 * 2560 + 40 * 4 =
        // 76960 bytes and a place.left of 0 becomes -40. The pitch stays that of the whole
        // surface.
        out.pixels += static_cast<std::ptrdiff_t>(visible.top) * out.pitch + static_cast<std::ptrdiff_t>(visible.left) * bytes;
        out.width = visible.right - visible.left;
        out.height = visible.bottom - visible.top;
        out.place = RECT{out.place.left - visible.left, out.place.top - visible.top, out.place.right - visible.left,
                         out.place.bottom - visible.top};
        paintFrame(frame, area, out, scratch_);
    }

    // The menu's pixels (scale 1) painted scaled at `where` (program pixels of the window).
    void paintMenuPart(const WindowLook& look, const MenuRect& where) {
        if (!look.menuPixels || where.width <= 0 || where.height <= 0) return;
        // The menu image is dressed up as a frame with a single copy step, so that paintFrame does
        // the scaling and the conversion to the surface's layout. The step lives on the stack,
        // which is enough as `menu` is used only within this call.
        FrameStep step;
        step.kind = FrameStep::Kind::Copy;
        step.clip = RECT{where.x, where.y, where.x + where.width, where.y + where.height};
        step.dstRect = RECT{0, 0, look.menuWidth, look.menuHeight};
        step.srcRect = step.dstRect;
        step.source.pixels = reinterpret_cast<const std::uint8_t*>(look.menuPixels);
        step.source.width = look.menuWidth;
        step.source.height = look.menuHeight;
        step.source.pitch = look.menuWidth * 4;
        step.source.layout = PixelLayout::Xrgb8888;
        ComposedFrame menu;
        menu.width = look.menuWidth;
        menu.height = look.menuHeight;
        menu.layout = PixelLayout::Xrgb8888;
        menu.steps = &step;
        menu.stepCount = 1;
        PaintTarget out = target();
        // The whole image is placed from the window's corner, not just the wanted part, so program
        // pixel (x, y) starts at (x * scale, y * scale), in agreement with scaled().
        out.place = RECT{0, 0, look.menuWidth * look.scale, look.menuHeight * look.scale};
        paintFrame(menu, step.clip, out, scratch_);
    }

    static RECT scaled(const MenuRect& r, int scale) {
        return RECT{r.x * scale, r.y * scale, (r.x + r.width) * scale, (r.y + r.height) * scale};
    }

    void drawMenu(const WindowLook& look) {
        // Comes first because drawPopup overwrites both popupRect_ and under_, which the restoring
        // needs, and because a bar painted earlier could be covered again by old pixels.
        if (popupShown_ && (look.popup.width <= 0 || look.menuVersion != menuDrawnVersion_)) restoreUnderPopup();
        if (!look.menuPixels) return;
        if (look.menuVersion != menuDrawnVersion_) {
            paintMenuPart(look, look.bar);
            menuDrawnVersion_ = look.menuVersion;
        }
        drawPopup(look);
    }

    // Keeps what lies under the open popup, then draws it; true when it is drawn.
    bool drawPopup(const WindowLook& look) {
        if (!look.menuPixels || look.popup.width <= 0 || look.popup.height <= 0) return false;
        // The popup may reach past the window's edge; the row copies here and in restoreUnderPopup
        // index the surface directly and need a rectangle inside it.
        popupRect_ = clampTo(scaled(look.popup, look.scale), surface_->w, surface_->h);
        if (emptyRect(popupRect_)) return false;
        const int bytes = bytesPerPixel(layout_);
        const std::size_t rowBytes = static_cast<std::size_t>(popupRect_.right - popupRect_.left) * bytes;
        // Rows are packed without the surface's padding: 200 x 120 pixels of 4 bytes take 800
        // bytes a row, 96000 in all.
        under_.resize(rowBytes * static_cast<std::size_t>(popupRect_.bottom - popupRect_.top));
        for (int y = popupRect_.top; y < popupRect_.bottom; ++y)
            std::copy_n(static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch +
                            popupRect_.left * bytes,
                        rowBytes, under_.data() + static_cast<std::size_t>(y - popupRect_.top) * rowBytes);
        paintMenuPart(look, look.popup);
        popupShown_ = true;
        return true;
    }

    void restoreUnderPopup() {
        popupShown_ = false;
        const int bytes = bytesPerPixel(layout_);
        const std::size_t rowBytes = static_cast<std::size_t>(popupRect_.right - popupRect_.left) * bytes;
        // The kept bytes must match the rectangle exactly, or the copy would read past their end.
        if (under_.size() != rowBytes * static_cast<std::size_t>(popupRect_.bottom - popupRect_.top)) return;
        for (int y = popupRect_.top; y < popupRect_.bottom; ++y)
            std::copy_n(under_.data() + static_cast<std::size_t>(y - popupRect_.top) * rowBytes, rowBytes,
                        static_cast<std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch +
                            popupRect_.left * bytes);
    }

    SDL_Window* window_;
    // Owned by SDL together with the window, so it is not freed here.
    SDL_Surface* surface_ = nullptr;
    PixelLayout layout_ = PixelLayout::Xrgb8888;
    LookKey lookKey_;
    PaintScratch scratch_;
    bool haveFrame_ = false;
    RECT lastVisible_{0, 0, 0, 0};
    unsigned menuDrawnVersion_ = 0;
    bool popupShown_ = false;
    RECT popupRect_{0, 0, 0, 0};
    std::vector<std::uint8_t> under_;  // the window's pixels under the open popup
};

}  // namespace

std::unique_ptr<FrameRoad> makeSoftwareRoad(SDL_Window* window) {
    return std::make_unique<SoftwareRoad>(window);
}

}  // namespace portable::sdl
