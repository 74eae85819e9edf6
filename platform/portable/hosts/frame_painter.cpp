#include "platform/portable/hosts/frame_painter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/portable/hosts/host.h"
#include "platform/portable/hosts/row_stretch.h"
#include "platform/portable/hosts/row_writes.h"
#include "shared/processor_lanes.h"

namespace portable {

namespace {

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

long long areaOf(const RECT& r) {
    return empty(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

// One axis of the display-to-output mapping: display coordinate d shows at output pixels
// [start(d), start(d + 1)); output pixel o shows display pixel floor((o - placeStart) x display /
// place).
struct AxisMap {
    long long placeStart;
    long long placeSize;
    long long displaySize;

    long long start(long long d) const {
        const long long scaled = d * placeSize;
        return placeStart + (scaled + displaySize - 1) / displaySize;  // d >= 0
    }
    int displayOf(long long o) const { return static_cast<int>((o - placeStart) * displaySize / placeSize); }
    bool identity() const { return placeSize == displaySize; }
};

// ---- pixels in each layout

inline std::uint32_t widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }
inline std::uint32_t widen6(std::uint32_t v) { return (v << 2) | (v >> 4); }

template <PixelLayout L>
constexpr int bytesOf() {
    if constexpr (L == PixelLayout::Palette8) return 1;
    else if constexpr (L == PixelLayout::Rgb555 || L == PixelLayout::Rgb565) return 2;
    else if constexpr (L == PixelLayout::Rgb888) return 3;
    else return 4;
}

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

template <PixelLayout L>
inline std::uint32_t fromRgb(std::uint32_t rgb) {
    const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if constexpr (L == PixelLayout::Rgb555) return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    else if constexpr (L == PixelLayout::Rgb565) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    else if constexpr (L == PixelLayout::Xbgr8888) return (b << 16) | (g << 8) | r;
    else if constexpr (L == PixelLayout::Palette8) return 0;  // never asked: palettes are copied as they are
    else return rgb;
}

template <PixelLayout S, PixelLayout O>
inline std::uint32_t convert(std::uint32_t v, const std::uint32_t* palette) {
    if constexpr (S == O) return v;
    else return fromRgb<O>(toRgb<S>(v, palette));
}

// ---- one row of one step: the output span and where each of its pixels comes from

struct RowJob {
    const std::uint8_t* srcRow;  // Copy: the sampled source row, from the first pixel a column names
    const int* columns;          // Copy: source pixel from srcRow; Junk: display x
    int count;
    std::uint8_t* out;
    const FrameStep* step;
    const std::uint32_t* palette;
    int junkRow;  // Junk: the row within the junk surface
};

using RowFunction = void (*)(const RowJob&);
// `count` neighbouring source pixels converted into the output's layout, for a row that is
// converted once and then stretched.
using ConvertFunction = void (*)(const std::uint8_t* from, int count, std::uint8_t* to, const std::uint32_t* palette);

template <PixelLayout S, PixelLayout O, bool Keyed>
void copyRow(const RowJob& job) {
    constexpr int in = bytesOf<S>();
    constexpr int outBytes = bytesOf<O>();
    std::uint8_t* out = job.out;
    const DWORD low = job.step->keyLow, high = job.step->keyHigh;
    for (int i = 0; i < job.count; ++i, out += outBytes) {
        const std::uint32_t v = load<in>(job.srcRow + static_cast<std::ptrdiff_t>(job.columns[i]) * in);
        if constexpr (Keyed) {
            if (v >= low && v <= high) continue;
        }
        store<outBytes>(out, convert<S, O>(v, job.palette));
    }
}

template <PixelLayout S, PixelLayout O>
void convertRow(const std::uint8_t* from, int count, std::uint8_t* to, const std::uint32_t* palette) {
    constexpr int in = bytesOf<S>();
    constexpr int outBytes = bytesOf<O>();
    for (int i = 0; i < count; ++i, from += in, to += outBytes) store<outBytes>(to, convert<S, O>(load<in>(from), palette));
}

template <PixelLayout S, PixelLayout O>
void fillRow(const RowJob& job) {
    constexpr int outBytes = bytesOf<O>();
    const std::uint32_t v = convert<S, O>(job.step->fillValue, job.palette);
    std::uint8_t* out = job.out;
    for (int i = 0; i < job.count; ++i, out += outBytes) store<outBytes>(out, v);
}

// The stripes of SurfaceObject::fillWithJunk: byte b of a junk surface's row r is 0xA5 or 0x3C
// by ((b + r) / 8) % 2.
inline std::uint8_t junkByte(int b) { return (b / 8) % 2 ? 0xA5 : 0x3C; }

template <PixelLayout S, PixelLayout O>
void junkRow(const RowJob& job) {
    constexpr int in = bytesOf<S>();
    constexpr int outBytes = bytesOf<O>();
    std::uint8_t* out = job.out;
    const int originX = job.step->dstRect.left;
    for (int i = 0; i < job.count; ++i, out += outBytes) {
        std::uint8_t bytes[4] = {0, 0, 0, 0};
        const int firstByte = (job.columns[i] - originX) * in;
        for (int k = 0; k < in; ++k) bytes[k] = junkByte(firstByte + k + job.junkRow);
        store<outBytes>(out, convert<S, O>(load<in>(bytes), job.palette));
    }
}

// The stripes' bytes as they are, from byte `first` (b + r above, at least 0) of a row: they
// repeat every 16 bytes, so one period is worked out and copied along.
void junkBytes(std::uint8_t* out, std::size_t count, int first) {
    std::uint8_t period[16];
    for (int k = 0; k < 16; ++k) period[k] = junkByte(first + k);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) std::memcpy(out + i, period, 16);
    std::memcpy(out + i, period, count - i);
}

struct RowFunctions {
    RowFunction copy = nullptr;
    RowFunction copyKeyed = nullptr;
    RowFunction fill = nullptr;
    RowFunction junk = nullptr;
    ConvertFunction convert = nullptr;
};

template <PixelLayout S, PixelLayout O>
RowFunctions functionsFor() {
    return RowFunctions{&copyRow<S, O, false>, &copyRow<S, O, true>, &fillRow<S, O>, &junkRow<S, O>, &convertRow<S, O>};
}

template <PixelLayout S>
RowFunctions functionsFrom(PixelLayout out) {
    switch (out) {
        case PixelLayout::Palette8:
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

// How the rows of one step are formed.
enum class RowForm : std::uint8_t {
    Unscaled,        // a copy in the output's layout, not scaled across: the source's bytes as they are
    Stretched,       // a copy in the output's layout, sampled through the column table
    ConvertedFirst,  // a copy in another layout, wider than its source: each source row converted once, then stretched
    Converted,       // a copy in another layout, each output pixel converted as it is sampled
    Keyed,           // a keyed copy, written in place over what is there
    Fill,
    Junk,
    JunkBytes,  // junk in the output's layout, not scaled across: the stripes' bytes as they are
};

struct Painter {
    const ComposedFrame& frame;
    const PaintTarget& out;
    PaintScratch& scratch;
    RowFunctions functions;
    AxisMap xMap;
    AxisMap yMap;
    int outBytes;
    bool streaming;       // the paint is larger than the cache: rows go out with streaming stores
    bool failed = false;  // a step could not be painted for want of memory

    // Source position per destination pixel in 32.32 fixed point, as the layer's blits sample:
    // destination pixel d reads source pixel floor(d x src / dst), bounded by the last one.
    static std::uint64_t stepOf(long long src, long long dst) {
        return ((static_cast<std::uint64_t>(src) << 32) + static_cast<std::uint64_t>(dst) - 1) /
               static_cast<std::uint64_t>(dst);
    }
    static long long sample(long long offset, std::uint64_t step, long long last) {
        return std::min(static_cast<long long>((static_cast<std::uint64_t>(offset) * step) >> 32), last);
    }

    long long displayX(long long o) const { return xMap.identity() ? o - xMap.placeStart : xMap.displayOf(o); }

    // Writes the formed row `row` (or, not streaming, the first of the rows, already formed in
    // place) to all `rows` output rows from `outRow`.
    void writeFormed(const std::uint8_t* row, std::uint8_t* outRow, std::size_t bytes, int rows) const {
        if (row == outRow) writeRows(outRow, bytes, outRow + out.pitch, out.pitch, rows - 1, false);
        else writeRows(row, bytes, outRow, out.pitch, rows, streaming);
    }

    void paint(const FrameStep& s, const RECT& region) {
        const RECT o{static_cast<LONG>(std::max<long long>({xMap.start(region.left), 0, out.place.left})),
                     static_cast<LONG>(std::max<long long>({yMap.start(region.top), 0, out.place.top})),
                     static_cast<LONG>(std::min<long long>({xMap.start(region.right), out.width, out.place.right})),
                     static_cast<LONG>(std::min<long long>({yMap.start(region.bottom), out.height, out.place.bottom}))};
        if (empty(o)) return;
        const int n = o.right - o.left;
        const std::size_t spanBytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(outBytes);
        const long long srcW = static_cast<long long>(s.srcRect.right) - s.srcRect.left;
        const long long srcH = static_cast<long long>(s.srcRect.bottom) - s.srcRect.top;
        const long long dstW = static_cast<long long>(s.dstRect.right) - s.dstRect.left;
        const long long dstH = static_cast<long long>(s.dstRect.bottom) - s.dstRect.top;
        const bool copy = s.kind == FrameStep::Kind::Copy;
        if (copy && (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0 || !s.source.pixels)) return;
        const int srcBytes = bytesPerPixel(frame.layout);
        const bool sameLayout = frame.layout == out.layout;
        std::vector<int>& columns = scratch.columns;
        try {
            if (columns.size() < static_cast<std::size_t>(n)) columns.resize(static_cast<std::size_t>(n));
            if (scratch.row.size() < spanBytes) scratch.row.resize(spanBytes);
        } catch (const std::bad_alloc&) {
            failed = true;  // no memory for the tables: the step is not painted
            return;
        }
        // Copy: the columns count from the first source pixel the span shows.
        std::uint64_t stepX = 0, stepY = 0;
        long long firstX = 0;
        int span = 0;  // Copy: source pixels from firstX to the last one shown
        auto sourceX = [&](int ox) { return s.srcRect.left + sample(displayX(ox) - s.dstRect.left, stepX, srcW - 1); };
        RowForm form = RowForm::Fill;
        if (copy) {
            stepX = stepOf(srcW, dstW);
            stepY = stepOf(srcH, dstH);
            firstX = sourceX(o.left);
            span = static_cast<int>(sourceX(o.right - 1) - firstX + 1);
            if (s.keyed) form = RowForm::Keyed;
            else if (sameLayout) form = xMap.identity() && srcW == dstW ? RowForm::Unscaled : RowForm::Stretched;
            else form = n > span ? RowForm::ConvertedFirst : RowForm::Converted;
        } else if (s.kind == FrameStep::Kind::Junk) {
            // The stripes' bytes repeat along a row from the junk surface's own corner on.
            const bool insideJunk = region.left >= s.dstRect.left && region.top >= s.dstRect.top;
            form = sameLayout && xMap.identity() && insideJunk ? RowForm::JunkBytes : RowForm::Junk;
        }
        // Per output pixel: a copy's source pixel from firstX, junk's display x.
        if (copy && form != RowForm::Unscaled) {
            for (int i = 0; i < n; ++i) columns[static_cast<std::size_t>(i)] = static_cast<int>(sourceX(o.left + i) - firstX);
        } else if (!copy && form != RowForm::Fill) {
            const int junkColumns = form == RowForm::JunkBytes ? 1 : n;  // the stripes' bytes need only the first
            for (int i = 0; i < junkColumns; ++i) columns[static_cast<std::size_t>(i)] = static_cast<int>(displayX(o.left + i));
        }
        if (form == RowForm::ConvertedFirst) {
            try {
                if (scratch.converted.size() < static_cast<std::size_t>(span) * static_cast<std::size_t>(outBytes))
                    scratch.converted.resize(static_cast<std::size_t>(span) * static_cast<std::size_t>(outBytes));
            } catch (const std::bad_alloc&) {
                form = RowForm::Converted;  // pixel by pixel needs no more room
            }
        }
        // The wide loads may read source pixels past the last one shown, as far as the row goes
        // (a converted row holds only those shown).
        RowSampling sampling{columns.data(), n, 0, nullptr, 0};
        if (form == RowForm::Stretched || form == RowForm::ConvertedFirst) {
            sampling.readable = form == RowForm::ConvertedFirst
                                    ? span
                                    : static_cast<int>(std::max<long long>(span, s.source.width - firstX));
            if (scratch.wideLanes && !planWideSampling(sampling, scratch.lanes)) sampling.lanes = nullptr;  // pixel by pixel
        }
        RowJob job{nullptr, columns.data(), n, nullptr, &s, frame.palette, 0};
        if (form == RowForm::Fill) {
            job.out = scratch.row.data();
            functions.fill(job);
        }
        // Opaque rows are formed once per source row (a fill's rows are all one) and written to
        // every output row that shows it; keyed rows are written in place, over what is there.
        auto sourceRowOf = [&](int y) -> long long {
            const long long d = yMap.identity() ? y - yMap.placeStart : yMap.displayOf(y);
            if (copy) return s.srcRect.top + sample(d - s.dstRect.top, stepY, srcH - 1);
            return s.kind == FrameStep::Kind::Fill ? 0 : d;
        };
        long long next = sourceRowOf(o.top);
        for (int y = o.top; y < o.bottom;) {
            std::uint8_t* outRow = out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch +
                                   static_cast<std::ptrdiff_t>(o.left) * outBytes;
            const long long source = next;
            int rows = 1;
            while (y + rows < o.bottom && (next = sourceRowOf(y + rows)) == source && form != RowForm::Keyed) ++rows;
            const std::uint8_t* srcRow =
                copy ? s.source.pixels + static_cast<std::ptrdiff_t>(source) * s.source.pitch +
                           static_cast<std::ptrdiff_t>(firstX) * srcBytes
                     : nullptr;
            // Rows that are formed go where they show first, unless they are streamed out.
            std::uint8_t* formed = streaming ? scratch.row.data() : outRow;
            switch (form) {
                case RowForm::Unscaled:
                    writeRows(srcRow, spanBytes, outRow, out.pitch, rows, streaming);
                    break;
                case RowForm::Stretched:
                    stretchRow(srcRow, sampling, outBytes, formed, scratch.wideLanes);
                    writeFormed(formed, outRow, spanBytes, rows);
                    break;
                case RowForm::ConvertedFirst:
                    functions.convert(srcRow, span, scratch.converted.data(), frame.palette);
                    stretchRow(scratch.converted.data(), sampling, outBytes, formed, scratch.wideLanes);
                    writeFormed(formed, outRow, spanBytes, rows);
                    break;
                case RowForm::Converted:
                    job.srcRow = srcRow;
                    job.out = formed;
                    functions.copy(job);
                    writeFormed(formed, outRow, spanBytes, rows);
                    break;
                case RowForm::Keyed:
                    job.srcRow = srcRow;
                    job.out = outRow;
                    functions.copyKeyed(job);
                    break;
                case RowForm::Fill:
                    writeRows(scratch.row.data(), spanBytes, outRow, out.pitch, rows, streaming);
                    break;
                case RowForm::Junk:
                case RowForm::JunkBytes: {
                    const int junkRow = static_cast<int>(source - s.dstRect.top);
                    if (form == RowForm::JunkBytes) {
                        junkBytes(formed, spanBytes, (columns[0] - s.dstRect.left) * srcBytes + junkRow);
                    } else {
                        job.junkRow = junkRow;
                        job.out = formed;
                        functions.junk(job);
                    }
                    writeFormed(formed, outRow, spanBytes, rows);
                    break;
                }
            }
            y += rows;
        }
    }
};

}  // namespace

RECT outputRect(const ComposedFrame& frame, const RECT& area, const PaintTarget& out) {
    if (frame.width <= 0 || frame.height <= 0) return RECT{0, 0, 0, 0};
    const AxisMap xMap{out.place.left, out.place.right - out.place.left, frame.width};
    const AxisMap yMap{out.place.top, out.place.bottom - out.place.top, frame.height};
    const RECT a = intersect(area, RECT{0, 0, frame.width, frame.height});
    if (empty(a) || xMap.placeSize <= 0 || yMap.placeSize <= 0) return RECT{0, 0, 0, 0};
    return RECT{static_cast<LONG>(xMap.start(a.left)), static_cast<LONG>(yMap.start(a.top)),
                static_cast<LONG>(xMap.start(a.right)), static_cast<LONG>(yMap.start(a.bottom))};
}

PaintScratch::PaintScratch() : wideLanes(processorHasWideLanes()), streamedFrom(streamedPaintBytes) {}

bool paintFrame(const ComposedFrame& frame, const RECT& area, const PaintTarget& out, PaintScratch& scratch) {
    const RowFunctions functions = rowFunctions(frame.layout, out.layout);
    if (!functions.copy) return false;
    const RECT bounds = intersect(area, RECT{0, 0, frame.width, frame.height});
    const long long placeW = out.place.right - out.place.left;
    const long long placeH = out.place.bottom - out.place.top;
    if (empty(bounds) || placeW <= 0 || placeH <= 0 || !out.pixels) return true;
    const int outBytes = bytesPerPixel(out.layout);
    const RECT written = intersect(outputRect(frame, bounds, out), RECT{0, 0, out.width, out.height});
    const bool streaming = static_cast<unsigned long long>(areaOf(written)) * static_cast<unsigned>(outBytes) >=
                           scratch.streamedFrom;
    Painter painter{frame,
                    out,
                    scratch,
                    functions,
                    AxisMap{out.place.left, placeW, frame.width},
                    AxisMap{out.place.top, placeH, frame.height},
                    outBytes,
                    streaming};
    for (std::size_t i = 0; i < frame.stepCount; ++i) {
        const FrameStep& s = frame.steps[i];
        const RECT region = intersect(s.clip, bounds);
        if (empty(region)) continue;
        // The later opaque step that hides most of this one: nothing under it needs painting.
        RECT cover{0, 0, 0, 0};
        bool hidden = false;
        for (std::size_t j = i + 1; j < frame.stepCount && !hidden; ++j) {
            if (!frame.steps[j].opaque()) continue;
            const RECT c = intersect(frame.steps[j].clip, region);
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
        painter.paint(s, RECT{region.left, cover.top, cover.left, cover.bottom});
        painter.paint(s, RECT{cover.right, cover.top, region.right, cover.bottom});
    }
    if (streaming) finishStreamedRows();
    return !painter.failed;
}

}  // namespace portable
