/*
 * Paints the steps of a composed frame, in order, into an output buffer that may differ from the
 * frame in size and pixel layout. paintFrame() picks the row functions for the pair of layouts,
 * leaves out what later opaque steps hide and passes the remaining rectangles to Painter. Painter
 * maps each rectangle to output pixels, tabulates where every column comes from and runs one row
 * function down the rows. The tables live in the caller's PaintScratch and are overwritten by each
 * rectangle, so one scratch can serve only one paint at a time.
 */
#include "frame_painter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "host.h"

namespace portable {

namespace {

// Rectangles that do not meet give an inverted result, which empty() recognises; test it before
// using the sides.
RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Widened before the multiplication, so that a large area does not overflow a LONG.
long long areaOf(const RECT& r) {
    return empty(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

// One axis of the display-to-output mapping: display coordinate d shows at output pixels
// [start(d), start(d + 1)); output pixel o shows display pixel floor((o - placeStart) x display /
// place).
struct AxisMap {
    // Where display coordinate 0 lands in the output. Both sizes below must be positive, since
    // each is divided by.
    long long placeStart;
    long long placeSize;
    long long displaySize;

    // Rounds up where displayOf() rounds down, so the two agree and neighbouring rectangles meet
    // without gap or overlap. With 640 shown on 960 from 0, start(1) = 1599 / 640 = 2 and start(2)
    // = 2559 / 640 = 3: display pixel 0 owns outputs 0 and 1, pixel 1 owns output 2.
    long long start(long long d) const {
        const long long scaled = d * placeSize;
        return placeStart + (scaled + displaySize - 1) / displaySize;  // d >= 0
    }
    // Needs o at or after placeStart, because division truncates towards zero; paint() keeps to
    // the place for this.
    int displayOf(long long o) const { return static_cast<int>((o - placeStart) * displaySize / placeSize); }
    // Compares scale only: the picture may still be shifted by placeStart.
    bool identity() const { return placeSize == displaySize; }
};

// ---- pixels in each layout

inline std::uint32_t widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }
// Repeating the top bits at the bottom keeps full scale full: 63 becomes 252 | 3 = 255, and 0
// stays 0. widen5 does the same for 31.
inline std::uint32_t widen6(std::uint32_t v) { return (v << 2) | (v >> 4); }

template <PixelLayout L>
constexpr int bytesOf() {
    if constexpr (L == PixelLayout::Palette8) return 1;
    else if constexpr (L == PixelLayout::Rgb555 || L == PixelLayout::Rgb565) return 2;
    else if constexpr (L == PixelLayout::Rgb888) return 3;
    else return 4;
}

// Pixels need not be aligned, hence memcpy. Three-byte pixels are put together lowest byte first.
template <int Bytes>
inline std::uint32_t load(const std::uint8_t* p) {
    if constexpr (Bytes == 1) return *p;
    else if constexpr (Bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (Bytes == 3) {
        return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    } else {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

// Higher bits of v are cut off. The three-byte case writes exactly three bytes, as a fourth would
// belong to the next pixel.
template <int Bytes>
inline void store(std::uint8_t* p, std::uint32_t v) {
    if constexpr (Bytes == 1) *p = static_cast<std::uint8_t>(v);
    else if constexpr (Bytes == 2) {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(p, &w, 2);
    } else if constexpr (Bytes == 3) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// The common form is 0xRRGGBB with the top byte clear. In Rgb565, 0xF800 has red 31, which widens
// to 255 and gives 0xFF0000. Palette8 needs a palette here.
template <PixelLayout L>
inline std::uint32_t toRgb(std::uint32_t v, const std::uint32_t* palette) {
    if constexpr (L == PixelLayout::Palette8) return palette[v & 0xFF] & 0xFFFFFF;
    else if constexpr (L == PixelLayout::Rgb555)
        return (widen5((v >> 10) & 31) << 16) | (widen5((v >> 5) & 31) << 8) | widen5(v & 31);
    else if constexpr (L == PixelLayout::Rgb565)
        return (widen5((v >> 11) & 31) << 16) | (widen6((v >> 5) & 63) << 8) | widen5(v & 31);
    else if constexpr (L == PixelLayout::Xbgr8888)
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    else return v & 0xFFFFFF;
}

// Cuts the low bits that widening added, so a channel survives the round trip: 17 widens to 136 |
// 4 = 140, and 140 >> 3 is 17 again.
template <PixelLayout L>
inline std::uint32_t fromRgb(std::uint32_t rgb) {
    const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if constexpr (L == PixelLayout::Rgb555) return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    else if constexpr (L == PixelLayout::Rgb565) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    else if constexpr (L == PixelLayout::Xbgr8888) return (b << 16) | (g << 8) | r;
    else if constexpr (L == PixelLayout::Palette8) return 0;  // never asked: palettes are copied as they are
    else return rgb;
}

// Equal layouts pass the raw value through, which keeps unused bits and lets palette indices be
// copied without a palette.
template <PixelLayout S, PixelLayout O>
inline std::uint32_t convert(std::uint32_t v, const std::uint32_t* palette) {
    if constexpr (S == O) return v;
    else return fromRgb<O>(toRgb<S>(v, palette));
}

// ---- one row of one step: the output span and where each of its pixels comes from

struct RowJob {
    const std::uint8_t* srcRow;  // Copy: the sampled source row; Junk: unused
    const int* columns;          // Copy: byte offset in the source row; Junk: display x
    int count;
    std::uint8_t* out;
    const FrameStep* step;
    const std::uint32_t* palette;
    int junkRow;  // Junk: the row within the junk surface
};

using RowFunction = void (*)(const RowJob&);

// S is the layout of the frame, which its sources are read in as well. The source offsets come
// ready from job.columns, so stretching costs nothing extra here.
template <PixelLayout S, PixelLayout O, bool Keyed>
void copyRow(const RowJob& job) {
    constexpr int in = bytesOf<S>();
    constexpr int outBytes = bytesOf<O>();
    std::uint8_t* out = job.out;
    const DWORD low = job.step->keyLow, high = job.step->keyHigh;
    for (int i = 0; i < job.count; ++i, out += outBytes) {
        const std::uint32_t v = load<in>(job.srcRow + job.columns[i]);
        if constexpr (Keyed) {
            // The key is compared with the raw source value, before conversion, and both ends of
            // the range count. A match leaves the output pixel as it was; the loop header still
            // moves out on.
            if (v >= low && v <= high) continue;
        }
        store<outBytes>(out, convert<S, O>(v, job.palette));
    }
}

template <PixelLayout S, PixelLayout O>
void fillRow(const RowJob& job) {
    constexpr int outBytes = bytesOf<O>();
    // The fill value is in the frame's layout, so one conversion serves the whole row.
    const std::uint32_t v = convert<S, O>(job.step->fillValue, job.palette);
    std::uint8_t* out = job.out;
    for (int i = 0; i < job.count; ++i, out += outBytes) store<outBytes>(out, v);
}

template <PixelLayout S, PixelLayout O>
void junkRow(const RowJob& job) {
    // The stripes of SurfaceObject::fillWithJunk, by byte of the junk surface's rows.
    constexpr int in = bytesOf<S>();
    constexpr int outBytes = bytesOf<O>();
    std::uint8_t* out = job.out;
    // A junk step may have been moved by a blit, so stripes are counted from its own left edge,
    // not from the display's.
    const int originX = job.step->dstRect.left;
    for (int i = 0; i < job.count; ++i, out += outBytes) {
        std::uint8_t bytes[4] = {0, 0, 0, 0};
        const int firstByte = (job.columns[i] - originX) * in;
        // Pixel 3 of row 1 in a two-byte layout covers bytes 6 and 7: (6 + 1) / 8 = 0 gives 0x3C
        // and (7 + 1) / 8 = 1 gives 0xA5, so a stripe can begin inside a pixel.
        for (int k = 0; k < in; ++k) bytes[k] = ((firstByte + k + job.junkRow) / 8) % 2 ? 0xA5 : 0x3C;
        store<outBytes>(out, convert<S, O>(load<in>(bytes), job.palette));
    }
}

// All four are set together or all stay null; null means the pair of layouts cannot be painted.
struct RowFunctions {
    RowFunction copy = nullptr;
    RowFunction copyKeyed = nullptr;
    RowFunction fill = nullptr;
    RowFunction junk = nullptr;
};

template <PixelLayout S, PixelLayout O>
RowFunctions functionsFor() {
    return RowFunctions{&copyRow<S, O, false>, &copyRow<S, O, true>, &fillRow<S, O>, &junkRow<S, O>};
}

template <PixelLayout S>
RowFunctions functionsFrom(PixelLayout out) {
    switch (out) {
        case PixelLayout::Palette8:
            // Only palette to palette is offered: there is no search for the nearest palette
            // entry, and if constexpr keeps the other pairs from being built.
            if constexpr (S == PixelLayout::Palette8) return functionsFor<S, PixelLayout::Palette8>();
            else return RowFunctions{};
        case PixelLayout::Rgb555: return functionsFor<S, PixelLayout::Rgb555>();
        case PixelLayout::Rgb565: return functionsFor<S, PixelLayout::Rgb565>();
        case PixelLayout::Rgb888: return functionsFor<S, PixelLayout::Rgb888>();
        case PixelLayout::Xrgb8888: return functionsFor<S, PixelLayout::Xrgb8888>();
        case PixelLayout::Xbgr8888: return functionsFor<S, PixelLayout::Xbgr8888>();
    }
    return RowFunctions{};
}

// Turns two run-time layouts into one set of template instances, first by frame and then by
// output, so the pixel loops carry no layout tests.
RowFunctions rowFunctions(PixelLayout frame, PixelLayout out) {
    switch (frame) {
        case PixelLayout::Palette8: return functionsFrom<PixelLayout::Palette8>(out);
        case PixelLayout::Rgb555: return functionsFrom<PixelLayout::Rgb555>(out);
        case PixelLayout::Rgb565: return functionsFrom<PixelLayout::Rgb565>(out);
        case PixelLayout::Rgb888: return functionsFrom<PixelLayout::Rgb888>(out);
        case PixelLayout::Xrgb8888: return functionsFrom<PixelLayout::Xrgb8888>(out);
        case PixelLayout::Xbgr8888: return functionsFrom<PixelLayout::Xbgr8888>(out);
    }
    return RowFunctions{};
}

// ---- one step over one display rectangle

struct Painter {
    const ComposedFrame& frame;
    const PaintTarget& out;
    PaintScratch& scratch;
    RowFunctions functions;
    AxisMap xMap;
    AxisMap yMap;
    int outBytes;
    bool failed = false;  // a step could not be painted for want of memory

    // Source position per destination pixel in 32.32 fixed point, as the layer's blits sample:
    // destination pixel d reads source pixel floor(d x src / dst), bounded by the last one.
    static std::uint64_t stepOf(long long src, long long dst) {
        // Rounded up so that exact positions are not missed. For 2 pixels over 6 the step is
        // 1431655766, and pixel 3 gives 4294967298 >> 32 = 1; rounded down it would fall just
        // short and read pixel 0.
        return ((static_cast<std::uint64_t>(src) << 32) + static_cast<std::uint64_t>(dst) - 1) /
               static_cast<std::uint64_t>(dst);
    }
    // The offset is taken as unsigned and must not be negative. The bound keeps the rounded-up
    // step from reading past the last source pixel.
    static long long sample(long long offset, std::uint64_t step, long long last) {
        return std::min(static_cast<long long>((static_cast<std::uint64_t>(offset) * step) >> 32), last);
    }

    // The region is in display coordinates and is cut to both the output buffer and the place. A
    // region with no width or height comes out empty here, which paintFrame() relies on for its
    // bands.
    void paint(const FrameStep& s, const RECT& region) {
        const RECT o{static_cast<LONG>(std::max<long long>({xMap.start(region.left), 0, out.place.left})),
                     static_cast<LONG>(std::max<long long>({yMap.start(region.top), 0, out.place.top})),
                     static_cast<LONG>(std::min<long long>({xMap.start(region.right), out.width, out.place.right})),
                     static_cast<LONG>(std::min<long long>({yMap.start(region.bottom), out.height, out.place.bottom}))};
        if (empty(o)) return;
        const int n = o.right - o.left;
        std::vector<int>& columns = scratch.columns;
        const std::size_t spanBytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(outBytes);
        try {
            // The tables only grow, so after the largest rectangle no more allocation is needed.
            if (columns.size() < static_cast<std::size_t>(n)) columns.resize(static_cast<std::size_t>(n));
            if (scratch.row.size() < spanBytes) scratch.row.resize(spanBytes);
        } catch (const std::bad_alloc&) {
            failed = true;  // no memory for the tables: the step is not painted
            return;
        }
        // In 64 bits, because a destination may reach far off the surface.
        const long long srcW = static_cast<long long>(s.srcRect.right) - s.srcRect.left;
        const long long srcH = static_cast<long long>(s.srcRect.bottom) - s.srcRect.top;
        const long long dstW = static_cast<long long>(s.dstRect.right) - s.dstRect.left;
        const long long dstH = static_cast<long long>(s.dstRect.bottom) - s.dstRect.top;
        const bool copy = s.kind == FrameStep::Kind::Copy;
        const int srcBytes = bytesPerPixel(frame.layout);
        std::uint64_t stepY = 0;
        if (copy) {
            // Also keeps stepOf() from dividing by zero. A step without source pixels is passed
            // over and does not count as a failure.
            if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0 || !s.source.pixels) return;
            const std::uint64_t stepX = stepOf(srcW, dstW);
            stepY = stepOf(srcH, dstH);
            for (int i = 0; i < n; ++i) {
                // Two mappings in turn, output to display and display to source. With a 640
                // display shown at 1280 and a source of 320 stretched over it, output pixel 5 is
                // display pixel 2 and source pixel 1.
                const long long d = xMap.displayOf(o.left + i);
                columns[static_cast<std::size_t>(i)] =
                    static_cast<int>((s.srcRect.left + sample(d - s.dstRect.left, stepX, srcW - 1)) * srcBytes);
            }
        } else {
            for (int i = 0; i < n; ++i) columns[static_cast<std::size_t>(i)] = xMap.displayOf(o.left + i);
        }
        // Here the span's source pixels lie side by side, so a row is one memcpy. Rows may still
        // be stretched vertically, as each finds its own source row.
        const bool plainCopy = copy && !s.keyed && frame.layout == out.layout && xMap.identity() && srcW == dstW;
        const RowFunction row = !copy ? (s.kind == FrameStep::Kind::Fill ? functions.fill : functions.junk)
                                      : (s.keyed ? functions.copyKeyed : functions.copy);
        RowJob job{nullptr, columns.data(), n, nullptr, &s, frame.palette, 0};
        long long lastSource = -1;  // the display or source row the previous output row showed
        // Opaque rows are formed once per source row (a fill's rows are all one) in a row of
        // scratch and copied to every output row that shows it; keyed rows are written in
        // place, over what is there.
        const bool viaRow = s.opaque() && !plainCopy;
        for (int y = o.top; y < o.bottom; ++y) {
            std::uint8_t* outRow = out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch +
                                   static_cast<std::ptrdiff_t>(o.left) * outBytes;
            const long long d = yMap.displayOf(y);
            // A constant row number makes every fill row after the first count as a repeat.
            long long source = s.kind == FrameStep::Kind::Fill ? 0 : d;
            if (copy) source = s.srcRect.top + sample(d - s.dstRect.top, stepY, srcH - 1);
            // Only rows formed in scratch can be repeated this way; keyed rows depend on what lies
            // under them and must run each time.
            if (source == lastSource && viaRow) {
                // The same row again (a stretch or a scaled display).
                std::memcpy(outRow, scratch.row.data(), spanBytes);
                continue;
            }
            lastSource = source;
            job.out = viaRow ? scratch.row.data() : outRow;
            if (copy) {
                job.srcRow = s.source.pixels + static_cast<std::ptrdiff_t>(source) * s.source.pitch;
                if (plainCopy) {
                    std::memcpy(outRow, job.srcRow + columns[0], spanBytes);
                    continue;
                }
            } else {
                job.junkRow = static_cast<int>(d - s.dstRect.top);
            }
            row(job);
            if (viaRow) std::memcpy(outRow, scratch.row.data(), spanBytes);
        }
    }
};

}  // namespace

// Uses the same mapping as paintFrame(), so it names the output pixels an area lands on, though
// not cut to the buffer. With 640 shown on 960 from 0, columns 1 to 3 become 2 to 5. Empty input
// or an empty place gives an empty rectangle.
RECT outputRect(const ComposedFrame& frame, const RECT& area, const PaintTarget& out) {
    if (frame.width <= 0 || frame.height <= 0) return RECT{0, 0, 0, 0};
    const AxisMap xMap{out.place.left, out.place.right - out.place.left, frame.width};
    const AxisMap yMap{out.place.top, out.place.bottom - out.place.top, frame.height};
    const RECT a = intersect(area, RECT{0, 0, frame.width, frame.height});
    if (empty(a) || xMap.placeSize <= 0 || yMap.placeSize <= 0) return RECT{0, 0, 0, 0};
    return RECT{static_cast<LONG>(xMap.start(a.left)), static_cast<LONG>(yMap.start(a.top)),
                static_cast<LONG>(xMap.start(a.right)), static_cast<LONG>(yMap.start(a.bottom))};
}

// False means no row functions for the two layouts, or a step left out for want of memory; the
// steps after such a one are still painted. Having nothing to paint is a success.
bool paintFrame(const ComposedFrame& frame, const RECT& area, const PaintTarget& out, PaintScratch& scratch) {
    const RowFunctions functions = rowFunctions(frame.layout, out.layout);
    if (!functions.copy) return false;
    const RECT bounds = intersect(area, RECT{0, 0, frame.width, frame.height});
    const long long placeW = out.place.right - out.place.left;
    const long long placeH = out.place.bottom - out.place.top;
    if (empty(bounds) || placeW <= 0 || placeH <= 0 || !out.pixels) return true;
    Painter painter{frame,
                    out,
                    scratch,
                    functions,
                    AxisMap{out.place.left, placeW, frame.width},
                    AxisMap{out.place.top, placeH, frame.height},
                    bytesPerPixel(out.layout)};
    // Later steps lie over earlier ones, so this order must be kept.
    for (std::size_t i = 0; i < frame.stepCount; ++i) {
        const FrameStep& s = frame.steps[i];
        const RECT region = intersect(s.clip, bounds);
        if (empty(region)) continue;
        // The later opaque step that hides most of this one: nothing under it needs painting.
        RECT cover{0, 0, 0, 0};
        bool hidden = false;
        for (std::size_t j = i + 1; j < frame.stepCount && !hidden; ++j) {
            // A step that is not opaque may let what lies under it show through, so it hides
            // nothing.
            if (!frame.steps[j].opaque()) continue;
            const RECT c = intersect(frame.steps[j].clip, region);
            // Only single steps are considered: two that hide the region between them do not count
            // as hiding it, and the larger overlap becomes the cover.
            if (contains(frame.steps[j].clip, region)) hidden = true;
            else if (areaOf(c) > areaOf(cover)) cover = c;
        }
        if (hidden) continue;
        if (empty(cover)) {
            painter.paint(s, region);
            continue;
        }
        // Around the hidden part: the bands above and below it, then those left and right of it.
        painter.paint(s, RECT{region.left, region.top, region.right, cover.top});
        painter.paint(s, RECT{region.left, cover.bottom, region.right, region.bottom});
        // These two take only the cover's own rows, so the four bands never overlap. For a region
        // of 0 to 100 both ways and a cover of x 20 to 60, y 30 to 80, they are x 0 to 20 and x 60
        // to 100 over y 30 to 80.
        painter.paint(s, RECT{region.left, cover.top, cover.left, cover.bottom});
        painter.paint(s, RECT{cover.right, cover.top, region.right, cover.bottom});
    }
    return !painter.failed;
}

}  // namespace portable
