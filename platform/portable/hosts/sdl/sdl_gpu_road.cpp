// The gpu road: the sources of a frame's steps uploaded as textures (again only when their
// pixels changed), and the stretch, the centring on black, the keyed captions and the menu drawn
// by SDL's accelerated renderer. The CPU's share of a frame does not grow with the screen.
#include <algorithm>
#include <vector>

#include "platform/portable/hosts/frame_painter.h"
#include "platform/portable/hosts/sdl/sdl_frame_road.h"

namespace portable::sdl {

namespace {

// Turns the steps of a composed frame into a list of texture copies and colour fills, and replays
// that list through SDL's renderer. showFrame rebuilds the list: addDraw clips and places a step,
// uploadFor finds or makes its texture, and fill has paintFrame convert the pixels. render then
// clears the window, replays the list and lays the menu on top; refresh runs this last part alone.
// The list borrows its textures from the upload cache, so showFrame trims the cache only after the
// list has been rebuilt.
SDL_Rect toSdl(const RECT& r) {
    return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Display rectangle `r` in window pixels through the placement (the painter's rounding).
RECT mapped(const RECT& r, const RECT& place, int displayWidth, int displayHeight) {
    // Rounds up, so neighbouring rectangles share their mapped edge: with 720 pixels shown over
    // 1080, edge 1 gives (1080 + 719) / 720 = 2 and edge 2 gives 3. Rounding up this way needs d
    // >= 0, hence the clamps to 0 below.
    auto axis = [](long long d, long long start, long long size, long long display) {
        return static_cast<LONG>(start + (d * size + display - 1) / display);
    };
    const long long w = place.right - place.left, h = place.bottom - place.top;
    return RECT{axis(std::max<LONG>(r.left, 0), place.left, w, displayWidth),
                axis(std::max<LONG>(r.top, 0), place.top, h, displayHeight),
                axis(std::max<LONG>(r.right, 0), place.left, w, displayWidth),
                axis(std::max<LONG>(r.bottom, 0), place.top, h, displayHeight)};
}

// A window rectangle that may reach outside the window or start left of it: SDL takes it as is.
SDL_Rect mappedUnclipped(const RECT& r, const RECT& place, int displayWidth, int displayHeight) {
    // Negative edges are kept, because clamping the destination without the source would squeeze
    // the picture: at scale 2, -10..90 becomes -20..180, still 200 wide. The draw's clip cuts off
    // what must not show.
    const double sx = static_cast<double>(place.right - place.left) / displayWidth;
    const double sy = static_cast<double>(place.bottom - place.top) / displayHeight;
    const int x0 = place.left + static_cast<int>(r.left * sx), y0 = place.top + static_cast<int>(r.top * sy);
    const int x1 = place.left + static_cast<int>(r.right * sx), y1 = place.top + static_cast<int>(r.bottom * sy);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// Owns the renderer and the textures but not the window, which has to outlive it; SdlHost's
// destructor resets the road before it destroys the window.
class GpuRoad final : public FrameRoad {
public:
    GpuRoad(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
    ~GpuRoad() override {
        // Textures go before the renderer, since destroying an SDL renderer frees its textures too
        // and would leave these pointers dangling.
        for (Upload& u : uploads_) SDL_DestroyTexture(u.texture);
        if (menuTexture_) SDL_DestroyTexture(menuTexture_);
        SDL_DestroyRenderer(renderer_);
    }
    const char* name() const override { return "gpu"; }

    void showFrame(const ComposedFrame& frame, const RECT& area, const WindowLook& look) override {
        // Counted up before any step is added, so that uploads used now carry this frame's number
        // when dropUnusedUploads compares them.
        ++frameNumber_;
        draws_.clear();
        const RECT visibleArea = area;
        for (std::size_t i = 0; i < frame.stepCount; ++i) addDraw(frame, frame.steps[i], visibleArea, look);
        dropUnusedUploads();
        haveFrame_ = true;
        render(look);
    }

    void refresh(const WindowLook& look) override { render(look); }

    void forgetFrame() override {
        // The uploads stay cached; until the next showFrame, render draws only the background and
        // the menu.
        haveFrame_ = false;
        draws_.clear();
    }

private:
    struct Upload {
        std::uint64_t sourceId = 0;
        std::uint64_t version = 0;
        bool keyed = false;
        DWORD keyLow = 0, keyHigh = 0;
        int width = 0, height = 0;
        SDL_Texture* texture = nullptr;
        std::uint64_t usedInFrame = 0;
    };
    // src is in texture pixels, dst and clip in window pixels. dst is the full, possibly
    // overhanging target and clip the part of it that may change; a fill uses clip alone.
    struct Draw {
        SDL_Texture* texture = nullptr;  // null: a fill
        SDL_Rect src{0, 0, 0, 0};
        SDL_Rect dst{0, 0, 0, 0};
        SDL_Rect clip{0, 0, 0, 0};
        SDL_Color colour{0, 0, 0, 255};
    };

    // A texture holding the step's source (or, for stripes of unrestored memory, the step
    // painted on its own).
    Upload* uploadFor(const ComposedFrame& frame, const FrameStep& s) {
        // Junk has no source to identify it, so it is cached under id 0 by its size and painted
        // only when its texture is made.
        const bool junk = s.kind == FrameStep::Kind::Junk;
        const std::uint64_t id = junk ? 0 : s.sourceId;
        const int width = junk ? s.dstRect.right - s.dstRect.left : s.source.width;
        const int height = junk ? s.dstRect.bottom - s.dstRect.top : s.source.height;
        for (Upload& u : uploads_) {
            // The key range is part of the match because transparency is baked into the texture:
            // one surface drawn with two different keys needs two uploads.
            if (u.sourceId != id || u.keyed != s.keyed || u.keyLow != s.keyLow || u.keyHigh != s.keyHigh ||
                u.width != width || u.height != height)
                continue;
            // A failed refill leaves the old version number in place, so the next use of this
            // upload tries again.
            if (!junk && u.version != s.sourceVersion && !fill(u, frame, s)) return nullptr;
            u.version = s.sourceVersion;
            u.usedInFrame = frameNumber_;
            return &u;
        }
        Upload u;
        u.sourceId = id;
        u.version = s.sourceVersion;
        u.keyed = s.keyed;
        u.keyLow = s.keyLow;
        u.keyHigh = s.keyHigh;
        u.width = width;
        u.height = height;
        u.usedInFrame = frameNumber_;
        // Only a keyed texture needs an alpha channel. SDL reads the scale quality hint when a
        // texture is created, so the host's "nearest" has to be set before this.
        u.texture = SDL_CreateTexture(renderer_, s.keyed ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!u.texture) return nullptr;
        SDL_SetTextureBlendMode(u.texture, s.keyed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        if (!fill(u, frame, s)) {
            SDL_DestroyTexture(u.texture);
            return nullptr;
        }
        uploads_.push_back(u);
        // Points into the vector, so it holds only until the next push_back; addDraw copies the
        // texture handle out at once.
        return &uploads_.back();
    }

    // Converts the source's pixels into the texture; keyed pixels become transparent.
    bool fill(Upload& u, const ComposedFrame& frame, const FrameStep& s) {
        void* pixels = nullptr;
        int pitch = 0;
        // A locked texture need not hold its former pixels, so the whole surface is written each
        // time, not just the part the step shows.
        if (SDL_LockTexture(u.texture, nullptr, &pixels, &pitch) != 0) return false;
        FrameStep whole = s;
        // The painter converts every pixel as opaque; the key is applied below, against the source
        // values.
        whole.keyed = false;
        if (s.kind == FrameStep::Kind::Copy) {
            // Source, destination and clip are all the full surface, giving a 1:1 conversion. A
            // step that later shows another part of the same version needs no new upload, only
            // another src.
            whole.clip = RECT{0, 0, u.width, u.height};
            whole.dstRect = whole.clip;
            whole.srcRect = whole.clip;
        } else {
            whole.clip = RECT{0, 0, u.width, u.height};  // the stripes over their whole surface
            whole.dstRect = whole.clip;
        }
        ComposedFrame one = frame;
        one.width = u.width;
        one.height = u.height;
        one.steps = &whole;
        one.stepCount = 1;
        PaintTarget out;
        out.pixels = static_cast<std::uint8_t*>(pixels);
        out.width = u.width;
        out.height = u.height;
        out.pitch = pitch;
        out.layout = PixelLayout::Xrgb8888;
        out.place = RECT{0, 0, u.width, u.height};
        paintFrame(one, out.place, out, scratch_);
        if (u.keyed) {
            const int bytes = bytesPerPixel(frame.layout);
            for (int y = 0; y < u.height; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
                const std::uint8_t* in = s.source.pixels + static_cast<std::ptrdiff_t>(y) * s.source.pitch;
                for (int x = 0; x < u.width; ++x) {
                    DWORD v = 0;
                    // The key is compared with the raw source value, lowest byte first: bytes 1F
                    // F8 make 0xF81F. Both ends of the key range count as transparent.
                    for (int k = 0; k < bytes; ++k) v |= static_cast<DWORD>(in[x * bytes + k]) << (8 * k);
                    // Alpha has to be set to 255 on the pixels that stay, since the painted layout
                    // leaves the top byte without meaning and blending would read it as alpha.
                    row[x] = (v >= u.keyLow && v <= u.keyHigh) ? 0 : (row[x] | 0xFF000000u);
                }
            }
        }
        SDL_UnlockTexture(u.texture);
        return true;
    }

    void addDraw(const ComposedFrame& frame, const FrameStep& s, const RECT& area, const WindowLook& look) {
        RECT clip{std::max(s.clip.left, area.left), std::max(s.clip.top, area.top), std::min(s.clip.right, area.right),
                  std::min(s.clip.bottom, area.bottom)};
        // Returning before uploadFor means a step outside the area costs no upload, and does not
        // keep an existing one alive either.
        if (clip.left >= clip.right || clip.top >= clip.bottom) return;
        Draw d;
        d.clip = toSdl(mapped(clip, look.framePlace, frame.width, frame.height));
        if (s.kind == FrameStep::Kind::Fill) {
            // One pixel of the fill is painted into rgb, so its colour goes through the same
            // conversion as copied pixels. A result of 0x00336699 gives red 0x33, green 0x66 and
            // blue 0x99.
            ComposedFrame one = frame;
            FrameStep pixel = s;
            pixel.clip = pixel.dstRect = RECT{0, 0, 1, 1};
            one.width = one.height = 1;
            one.steps = &pixel;
            one.stepCount = 1;
            std::uint32_t rgb = 0;
            PaintTarget out;
            out.pixels = reinterpret_cast<std::uint8_t*>(&rgb);
            out.width = out.height = 1;
            out.pitch = 4;
            out.layout = PixelLayout::Xrgb8888;
            out.place = RECT{0, 0, 1, 1};
            paintFrame(one, out.place, out, scratch_);
            d.colour = SDL_Color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
            draws_.push_back(d);
            return;
        }
        Upload* u = uploadFor(frame, s);
        // Without a texture this step is left out and the rest of the frame is still drawn.
        if (!u) return;
        d.texture = u->texture;
        if (s.kind == FrameStep::Kind::Junk) {
            d.src = SDL_Rect{0, 0, u->width, u->height};
            d.dst = mappedUnclipped(s.dstRect, look.framePlace, frame.width, frame.height);
        } else {
            d.src = toSdl(s.srcRect);
            d.dst = mappedUnclipped(s.dstRect, look.framePlace, frame.width, frame.height);
        }
        draws_.push_back(d);
    }

    void dropUnusedUploads() {
        // Uploads no step of the last two frames used belong to surfaces that are gone.
        uploads_.erase(std::remove_if(uploads_.begin(), uploads_.end(),
                                      [this](const Upload& u) {
                                          // In frame 10 an upload last used in frame 9 stays (11 >
                                          // 10), while one last used in frame 8 goes (10 is not
                                          // above 10). None that the current draws point to can
                                          // go, as those carry the current number.
                                          if (u.usedInFrame + 2 > frameNumber_) return false;
                                          SDL_DestroyTexture(u.texture);
                                          return true;
                                      }),
                       uploads_.end());
    }

    void render(const WindowLook& look) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, look.background, look.background, look.background, 255);
        // SDL does not promise the back buffer's contents after a present, so each render starts
        // from the background and draws everything again.
        SDL_RenderClear(renderer_);
        if (haveFrame_) {
            const SDL_Rect visible = toSdl(look.frameVisible);
            for (const Draw& d : draws_) {
                SDL_Rect clip{};
                // Limits the draw to where the frame may show now, and skips it when nothing is
                // left.
                if (!SDL_IntersectRect(&d.clip, &visible, &clip)) continue;
                SDL_RenderSetClipRect(renderer_, &clip);
                if (d.texture) {
                    SDL_RenderCopy(renderer_, d.texture, &d.src, &d.dst);
                } else {
                    SDL_SetRenderDrawColor(renderer_, d.colour.r, d.colour.g, d.colour.b, 255);
                    SDL_RenderFillRect(renderer_, &clip);
                }
            }
            // Lifted again because the menu lies outside the last draw's clip.
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        drawMenu(look);
        SDL_RenderPresent(renderer_);
    }

    void drawMenu(const WindowLook& look) {
        if (!look.menuPixels || look.menuWidth <= 0 || look.menuHeight <= 0) return;
        if (!menuTexture_ || menuWidth_ != look.menuWidth || menuHeight_ != look.menuHeight) {
            if (menuTexture_) SDL_DestroyTexture(menuTexture_);
            menuTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, look.menuWidth,
                                             look.menuHeight);
            // The pointer stays null, so the next render tries again; this one goes out without a
            // menu.
            if (!menuTexture_) return;
            menuWidth_ = look.menuWidth;
            menuHeight_ = look.menuHeight;
            // A new texture holds no menu yet. The host's menu version counters start at 1, so 0
            // makes the check below upload the pixels.
            menuVersion_ = 0;
        }
        if (menuVersion_ != look.menuVersion) {
            // The pitch is in bytes, four per pixel with no padding: a menu 300 pixels wide has
            // rows of 1200 bytes.
            SDL_UpdateTexture(menuTexture_, nullptr, look.menuPixels, look.menuWidth * 4);
            menuVersion_ = look.menuVersion;
        }
        auto part = [&](const MenuRect& r) {
            if (r.width <= 0 || r.height <= 0) return;
            const SDL_Rect src{r.x, r.y, r.width, r.height};
            // Position and size both grow by the scale: a bar of 640 x 20 at scale 2 covers 1280 x
            // 40 window pixels.
            const SDL_Rect dst{r.x * look.scale, r.y * look.scale, r.width * look.scale, r.height * look.scale};
            SDL_RenderCopy(renderer_, menuTexture_, &src, &dst);
        };
        part(look.bar);
        part(look.popup);
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::vector<Upload> uploads_;
    // The texture pointers here are borrowed from uploads_.
    std::vector<Draw> draws_;  // the last frame, for showing it again
    bool haveFrame_ = false;
    std::uint64_t frameNumber_ = 0;
    PaintScratch scratch_;
    SDL_Texture* menuTexture_ = nullptr;
    int menuWidth_ = 0, menuHeight_ = 0;
    unsigned menuVersion_ = 0;
};

}  // namespace

std::unique_ptr<FrameRoad> makeGpuRoad(SDL_Window* window, std::string& error) {
    // -1 lets SDL take the first driver that meets the flags; asking for acceleration makes this
    // fail rather than settle for SDL's software renderer.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<GpuRoad>(window, renderer);
}

}  // namespace portable::sdl
