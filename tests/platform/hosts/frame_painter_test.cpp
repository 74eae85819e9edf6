// The frame painter: steps painted into an output with guard bytes around it, against pixels
// worked out here one by one (nearest sampling, the display's placement, colour keys, layouts).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/portable/hosts/frame_painter.h"
#include "platform/portable/hosts/host.h"
#include "shared/processor_lanes.h"

namespace {

using portable::ComposedFrame;
using portable::FrameStep;
using portable::PaintScratch;
using portable::PaintTarget;
using portable::PixelLayout;

// Output buffers are filled with this byte before painting, so an untouched 32-bit pixel reads
// 0xEEEEEEEE. The other colours the tests expect must differ from it, or a pixel left unpainted
// would pass for a painted one.
constexpr std::uint8_t guard = 0xEE;
constexpr int guardBytes = 16;

// A 32-bit output of width x height pixels with guard bytes before, after and at each row's end.
struct Output {
    // pitch has to stay declared before bytes: members are initialised in declaration order, and
    // the size of bytes is worked out from pitch. A 10 x 8 output has a pitch of 48 and 2 * 16 +
    // 48 * 8 = 416 bytes.
    int width, height, pitch;
    std::vector<std::uint8_t> bytes;
    Output(int w, int h) : width(w), height(h), pitch(w * 4 + 8), bytes(guardBytes * 2 + pitch * h, guard) {}
    // The target points into bytes, just past the leading guard, so it is valid while this Output
    // lives and its vector is not resized. By default the display is placed over the whole output;
    // tests that place it elsewhere overwrite place afterwards. The pitch stays that of 4-byte
    // pixels for every layout, so a narrower layout fills just the start of each row.
    PaintTarget target(PixelLayout layout = PixelLayout::Xrgb8888) {
        PaintTarget t;
        t.pixels = bytes.data() + guardBytes;
        t.width = width;
        t.height = height;
        t.pitch = pitch;
        t.layout = layout;
        t.place = RECT{0, 0, width, height};
        return t;
    }
    // Reads four bytes, so it fits 32-bit layouts; tests with other output layouts copy the bytes
    // out themselves. x and y are not checked against the size.
    std::uint32_t at(int x, int y) const {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + guardBytes + y * pitch + x * 4, 4);
        return v;
    }
    // Both ends of the buffer are checked first, then the 8 spare bytes after each row. The tail
    // starts at width * 4 whatever layout target() was given.
    bool guardsIntact() const {
        // One index walks both guards, from the first byte forwards and from the last byte
        // backwards.
        for (int i = 0; i < guardBytes; ++i)
            if (bytes[i] != guard || bytes[bytes.size() - 1 - i] != guard) return false;
        for (int y = 0; y < height; ++y)
            for (int i = width * 4; i < pitch; ++i)
                if (bytes[guardBytes + y * pitch + i] != guard) return false;
        return true;
    }
};

// A source of w x h 32-bit pixels whose value tells its position: 0x00XXYY.
struct Source {
    int width, height;
    std::vector<std::uint32_t> pixels;
    // Column 4 of row 2 holds 0x0402, so a wrong sample also tells which pixel was taken.
    // Positions stay distinct while the height is at most 256, since y has the low byte to itself.
    Source(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(x << 8 | y);
    }
    // The view borrows the vector's memory without copying it here, so the Source must outlive
    // each step made from it.
    portable::PixelView view() const {
        portable::PixelView v;
        v.pixels = reinterpret_cast<const std::uint8_t*>(pixels.data());
        v.width = width;
        v.height = height;
        v.pitch = width * 4;
        v.layout = PixelLayout::Xrgb8888;
        return v;
    }
};

// srcRect is in source pixels, dstRect and clip in display pixels. The clip limits what is written
// but does not move the sampling, which is worked out from the edges of dstRect.
FrameStep copyStep(const Source& s, RECT srcRect, RECT dstRect, RECT clip) {
    FrameStep step;
    step.kind = FrameStep::Kind::Copy;
    step.source = s.view();
    step.srcRect = srcRect;
    step.dstRect = dstRect;
    step.clip = clip;
    return step;
}

// The frame keeps a pointer to the vector's elements, so steps must outlive it and must not grow
// meanwhile. No palette is set here; tests that use palette layouts add one to the result.
ComposedFrame frameOf(int width, int height, const std::vector<FrameStep>& steps,
                      PixelLayout layout = PixelLayout::Xrgb8888) {
    ComposedFrame f;
    f.width = width;
    f.height = height;
    f.layout = layout;
    f.steps = steps.data();
    f.stepCount = steps.size();
    return f;
}

// The expected value is found backwards: from an output pixel to the display pixel placed there,
// then to the source pixel stretched over that. Pixels that fall outside the placement, the clip
// or the presented area must still hold the guard value.
TEST(FramePainter, PaintsStepsAsTheDisplaysBlitsSampleThemAndWritesNothingElse) {
    const Source src(6, 4);
    struct Case {
        const char* what;
        // clip and area are in display coordinates, place is in output coordinates and may reach
        // past the output. Right and bottom edges are exclusive throughout.
        RECT srcRect, dstRect, clip, area, place;
        int outW, outH;
    };
    // In the last case the placement runs from -4 to 6, so output column 0 shows display column 4,
    // which samples source column 4 * 6 / 10 = 2. Output columns 6 to 9 lie beyond the placement
    // and stay untouched.
    const Case cases[] = {
        {"unscaled, whole", {0, 0, 6, 4}, {0, 0, 6, 4}, {0, 0, 6, 4}, {0, 0, 10, 8}, {0, 0, 10, 8}, 10, 8},
        {"unscaled, placed and clipped", {1, 1, 5, 4}, {3, 2, 7, 5}, {4, 2, 7, 4}, {0, 0, 10, 8}, {0, 0, 10, 8}, 10, 8},
        {"stretched 6x4 to 10x7", {0, 0, 6, 4}, {0, 0, 10, 7}, {0, 0, 10, 7}, {0, 0, 10, 8}, {0, 0, 10, 8}, 10, 8},
        {"shrunk to 3x2", {0, 0, 6, 4}, {2, 2, 5, 4}, {2, 2, 5, 4}, {0, 0, 10, 8}, {0, 0, 10, 8}, 10, 8},
        {"only the presented area", {0, 0, 6, 4}, {0, 0, 10, 8}, {0, 0, 10, 8}, {2, 1, 7, 5}, {0, 0, 10, 8}, 10, 8},
        {"display placed twice its size", {0, 0, 6, 4}, {0, 0, 6, 4}, {0, 0, 6, 4}, {0, 0, 6, 4}, {1, 2, 13, 10}, 14, 11},
        {"display placed off the output's left", {0, 0, 6, 4}, {0, 0, 10, 8}, {0, 0, 10, 8}, {0, 0, 10, 8}, {-4, 0, 6, 8}, 10, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Output out(c.outW, c.outH);
        const std::vector<FrameStep> steps{copyStep(src, c.srcRect, c.dstRect, c.clip)};
        // The display is 10 x 8 in every case, which is where the 10 and 8 in the mapping below
        // come from.
        const ComposedFrame frame = frameOf(10, 8, steps);
        PaintTarget target = out.target();
        target.place = c.place;
        PaintScratch scratch;
        ASSERT_TRUE(portable::paintFrame(frame, c.area, target, scratch));
        EXPECT_TRUE(out.guardsIntact());
        const long long pw = c.place.right - c.place.left, ph = c.place.bottom - c.place.top;
        for (int oy = 0; oy < c.outH; ++oy)
            for (int ox = 0; ox < c.outW; ++ox) {
                std::uint32_t expected = 0xEEEEEEEE;  // untouched
                const long long rx = ox - c.place.left, ry = oy - c.place.top;
                // Negative offsets have to be ruled out before the division. Integer division
                // rounds towards zero, so an offset of -1 would otherwise land on display column 0
                // and be taken as inside.
                if (rx >= 0 && ry >= 0 && rx < pw && ry < ph) {
                    // Multiplying before dividing keeps the fraction until the end. With a
                    // placement 12 wide, offset 7 gives 7 * 10 / 12 = 5.
                    const int dx = static_cast<int>(rx * 10 / pw), dy = static_cast<int>(ry * 8 / ph);
                    const bool written = dx >= c.clip.left && dx < c.clip.right && dy >= c.clip.top && dy < c.clip.bottom &&
                                         dx >= c.area.left && dx < c.area.right && dy >= c.area.top && dy < c.area.bottom;
                    if (written) {
                        const long long sw = c.srcRect.right - c.srcRect.left, sh = c.srcRect.bottom - c.srcRect.top;
                        const long long dw = c.dstRect.right - c.dstRect.left, dh = c.dstRect.bottom - c.dstRect.top;
                        // The offset is taken from dstRect and not from the clip. In the placed
                        // and clipped case the first written pixel is display (4, 2), giving sx =
                        // 1 + (4 - 3) * 4 / 4 = 2 and sy = 1 + 0 = 1, so 0x0201 is expected.
                        const int sx = static_cast<int>(c.srcRect.left + (dx - c.dstRect.left) * sw / dw);
                        const int sy = static_cast<int>(c.srcRect.top + (dy - c.dstRect.top) * sh / dh);
                        expected = static_cast<std::uint32_t>(sx << 8 | sy);
                    }
                }
                // A fatal check: the first wrong pixel ends the test, which spares a flood of
                // messages but also leaves the remaining cases unrun.
                ASSERT_EQ(out.at(ox, oy), expected) << "output pixel " << ox << ", " << oy;
            }
    }
}

TEST(FramePainter, LaterStepsGoOverEarlierOnesAndKeyedPixelsLetThemThrough) {
    Source src(4, 4);
    // Index 5 is row 1 * 4 + column 1. The pixel's usual value would be 0x0101; the new one occurs
    // nowhere else in the source, so exactly one pixel matches the key.
    src.pixels[5] = 0x000042;  // (1, 1): the key
    FrameStep fill;
    fill.kind = FrameStep::Kind::Fill;
    fill.clip = fill.dstRect = RECT{0, 0, 8, 8};
    fill.fillValue = 0x123456;
    FrameStep keyed = copyStep(src, {0, 0, 4, 4}, {2, 2, 6, 6}, {2, 2, 6, 6});
    keyed.keyed = true;
    // The key is a range from keyLow to keyHigh; equal ends make it a single colour.
    keyed.keyLow = keyed.keyHigh = 0x000042;
    // This copy takes the source's top left 2 x 2 pixels, the key pixel among them, without
    // keying. Source (1, 1) lands on (7, 7), where the key colour itself has to appear.
    FrameStep cover = copyStep(src, {0, 0, 2, 2}, {6, 6, 8, 8}, {6, 6, 8, 8});  // hides a corner of the fill
    // The order in the vector is the painting order, bottom first. With the fill last, it would
    // cover the other two.
    const std::vector<FrameStep> steps{fill, keyed, cover};
    Output out(8, 8);
    PaintScratch scratch;
    ASSERT_TRUE(portable::paintFrame(frameOf(8, 8, steps), RECT{0, 0, 8, 8}, out.target(), scratch));
    EXPECT_TRUE(out.guardsIntact());
    EXPECT_EQ(out.at(0, 0), 0x123456u);
    EXPECT_EQ(out.at(3, 3), 0x123456u);  // the keyed pixel shows the fill under it
    // Display (4, 3) is offset (2, 1) in the keyed step, so it shows source (2, 1).
    EXPECT_EQ(out.at(4, 3), static_cast<std::uint32_t>(2 << 8 | 1));
    EXPECT_EQ(out.at(7, 7), 0x000042u);  // the unkeyed step shows the key colour itself
    // Row 7 is below the keyed step and column 5 is left of the cover, so the fill is what remains
    // here.
    EXPECT_EQ(out.at(5, 7), 0x123456u);
}

TEST(FramePainter, ConvertsEachLayoutIntoTheOutputsInTheSamePass) {
    struct Case {
        PixelLayout from;
        // The pixel's value in its own layout, stored low byte first; layouts narrower than four
        // bytes use just the low bytes.
        std::uint32_t native;
        PixelLayout to;
        std::uint32_t expected;
    };
    // Rgb565 0xFC08 holds red 31, green 32 and blue 8. Widening gives 0xFF, 0x82 and 0x42, where a
    // plain shift would give 0xF8, 0x80 and 0x40. Going back, 0xFF8040 drops its low bits and
    // becomes 0xFC08 again. Palette colours are masked to 24 bits because the top byte of a
    // converted pixel is expected to be zero.
    const Case cases[] = {
        {PixelLayout::Rgb565, 0xFC08, PixelLayout::Xrgb8888, 0x00FF8242},     // widened so that 31 and 63 give 255
        {PixelLayout::Rgb555, 0x7FFF, PixelLayout::Xrgb8888, 0x00FFFFFF},
        {PixelLayout::Xbgr8888, 0x00332211, PixelLayout::Xrgb8888, 0x00112233},
        {PixelLayout::Rgb888, 0x00ABCDEF, PixelLayout::Xrgb8888, 0x00ABCDEF},
        {PixelLayout::Xrgb8888, 0x00FF8040, PixelLayout::Rgb565, 0xFC08},
        {PixelLayout::Xrgb8888, 0x00112233, PixelLayout::Xbgr8888, 0x00332211},
        {PixelLayout::Rgb565, 0xF800, PixelLayout::Xrgb8888, 0x00FF0000},
        {PixelLayout::Rgb565, 0x07E0, PixelLayout::Xrgb8888, 0x0000FF00},
        {PixelLayout::Rgb555, 0x7C00, PixelLayout::Xrgb8888, 0x00FF0000},
        {PixelLayout::Rgb555, 0x001F, PixelLayout::Xrgb8888, 0x000000FF},
        {PixelLayout::Palette8, 0xFF, PixelLayout::Xrgb8888, portable::defaultPalette()[0xFF] & 0xFFFFFF},
        {PixelLayout::Palette8, 0x01, PixelLayout::Xrgb8888, portable::defaultPalette()[0x01] & 0xFFFFFF},
        {PixelLayout::Palette8, 0x42, PixelLayout::Palette8, 0x42},  // a palette display's window: indices as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.from)) + " to " + std::to_string(static_cast<int>(c.to)));
        const int inBytes = portable::bytesPerPixel(c.from);
        // Three equal pixels in a row without padding. As they are equal, stretching cannot affect
        // the expected colour, and a mismatch points at the conversion or at reading with the
        // wrong pixel size.
        std::vector<std::uint8_t> in(static_cast<std::size_t>(inBytes) * 3);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < inBytes; ++k) in[static_cast<std::size_t>(i * inBytes + k)] = static_cast<std::uint8_t>(c.native >> (8 * k));
        FrameStep step;
        step.kind = FrameStep::Kind::Copy;
        step.source.pixels = in.data();
        step.source.width = 3;
        step.source.height = 1;
        step.source.pitch = 3 * inBytes;
        step.source.layout = c.from;
        step.srcRect = RECT{0, 0, 3, 1};
        step.dstRect = step.clip = RECT{0, 0, 6, 1};  // stretched too: the converting sampler
        const std::vector<FrameStep> steps{step};
        // The frame takes the source's layout, so the conversion under test is the one from frame
        // to output.
        ComposedFrame frame = frameOf(6, 1, steps, c.from);
        frame.palette = portable::defaultPalette();
        Output out(6, 1);
        PaintTarget target = out.target(c.to);
        target.place = RECT{0, 0, 6, 1};
        PaintScratch scratch;
        ASSERT_TRUE(portable::paintFrame(frame, RECT{0, 0, 6, 1}, target, scratch));
        const int outBytes = portable::bytesPerPixel(c.to);
        for (int x = 0; x < 6; ++x) {
            // Cleared first because fewer than four bytes may be copied into it; the unused high
            // bytes must compare as zero.
            std::uint32_t v = 0;
            std::memcpy(&v, out.bytes.data() + guardBytes + x * outBytes, static_cast<std::size_t>(outBytes));
            EXPECT_EQ(v, c.expected) << "pixel " << x;
        }
        EXPECT_TRUE(out.guardsIntact());
    }
}

TEST(FramePainter, JunkShowsTheStripesOfFreshSurfaceMemory) {
    // Byte b of row r of a junk surface's memory is 0xA5 or 0x3C by ((b + r) / 8) % 2.
    struct Case {
        const char* what;
        // junk is the surface's whole rectangle on the display and clip the part of it that shows.
        // The stripes are counted from the corner of junk.
        RECT junk, clip, place;
        int outW, outH;
    };
    const Case cases[] = {
        {"the whole display", {0, 0, 37, 9}, {0, 0, 37, 9}, {0, 0, 37, 9}, 37, 9},
        {"part of a moved junk surface", {4, 2, 41, 11}, {7, 5, 40, 10}, {0, 0, 44, 12}, 44, 12},
        {"a display placed twice its size", {0, 0, 37, 9}, {3, 1, 30, 9}, {1, 1, 75, 19}, 76, 20},
    };
    const PixelLayout layouts[] = {PixelLayout::Xrgb8888, PixelLayout::Rgb565, PixelLayout::Rgb888, PixelLayout::Palette8};
    for (const Case& c : cases)
        for (PixelLayout layout : layouts)
            for (bool streamed : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + ", layout " + std::to_string(static_cast<int>(layout)) +
                             (streamed ? ", streamed" : ""));
                FrameStep junk;
                // A junk step is given no source: the bytes to paint follow from the position
                // within dstRect and the size of a pixel.
                junk.kind = FrameStep::Kind::Junk;
                junk.dstRect = c.junk;
                junk.clip = c.clip;
                const std::vector<FrameStep> steps{junk};
                ComposedFrame frame = frameOf(44, 12, steps, layout);
                frame.palette = portable::defaultPalette();
                const int bytes = portable::bytesPerPixel(layout);
                const int pitch = c.outW * bytes + 8;
                std::vector<std::uint8_t> out(static_cast<std::size_t>(pitch) * c.outH, guard);
                PaintTarget target;
                target.pixels = out.data();
                target.width = c.outW;
                target.height = c.outH;
                target.pitch = pitch;
                target.layout = layout;
                target.place = c.place;
                PaintScratch scratch;
                // Zero asks for streamed writing from the smallest size on. Otherwise the scratch
                // keeps its default, and both ways must give the same stripes.
                if (streamed) scratch.streamedFrom = 0;
                ASSERT_TRUE(portable::paintFrame(frame, RECT{0, 0, 44, 12}, target, scratch));
                const long long pw = c.place.right - c.place.left, ph = c.place.bottom - c.place.top;
                for (int oy = 0; oy < c.outH; ++oy)
                    for (int ox = 0; ox < c.outW; ++ox) {
                        const long long rx = ox - c.place.left, ry = oy - c.place.top;
                        // Outside the placement the coordinate becomes -1, which lies left of or
                        // above each clip here, so the pixel counts as not shown. Inside a
                        // placement 37 wide, offset 6 gives 6 * 44 / 37 = 7: display column 6 is
                        // skipped.
                        const int dx = rx >= 0 && rx < pw ? static_cast<int>(rx * 44 / pw) : -1;
                        const int dy = ry >= 0 && ry < ph ? static_cast<int>(ry * 12 / ph) : -1;
                        const bool shown = dx >= c.clip.left && dx < c.clip.right && dy >= c.clip.top && dy < c.clip.bottom;
                        for (int k = 0; k < bytes; ++k) {
                            // Stripes are counted in bytes, not pixels, and shift by one byte per
                            // row. For the moved surface at 32 bits, display (7, 5) starts at 3 *
                            // 4 + 3 = 15, and 15 / 8 is odd, so 0xA5; its next byte is 16, which
                            // gives 0x3C. One pixel can therefore hold both values, and scaling
                            // must repeat or skip whole pixels.
                            const int b = (dx - c.junk.left) * bytes + k + (dy - c.junk.top);
                            const std::uint8_t expected = !shown ? guard : (b / 8) % 2 ? 0xA5 : 0x3C;
                            ASSERT_EQ(out[static_cast<std::size_t>(oy * pitch + ox * bytes + k)], expected)
                                << "output pixel " << ox << ", " << oy << " byte " << k;
                        }
                    }
            }
}

// Surface memory of w x h pixels of `layout`, rows padded, bytes from a fixed sequence.
struct NativeSource {
    // bytes, pitch and pixels must keep this order of declaration, as each is initialised from the
    // one before it.
    int width, height, bytes, pitch;
    PixelLayout layout;
    std::vector<std::uint8_t> pixels;
    NativeSource(int w, int h, PixelLayout l, std::uint32_t seed)
        : width(w), height(h), bytes(portable::bytesPerPixel(l)), pitch(w * bytes + 4), layout(l),
          pixels(static_cast<std::size_t>(pitch) * h) {
        // The seed is the constructor's own copy, stepped with unsigned arithmetic that wraps, so
        // a given seed and size yield the same bytes on every run. Row padding is filled too, so
        // reading past a row's end brings in arbitrary bytes and not zeros.
        for (auto& b : pixels) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 23);
    }
    portable::PixelView view() const {
        portable::PixelView v;
        v.pixels = pixels.data();
        v.width = width;
        v.height = height;
        v.pitch = pitch;
        v.layout = layout;
        v.palette = portable::defaultPalette();
        return v;
    }
    // Gives the pixel as a native value with the unused high bytes zero, the form in which fill
    // and key values are handed to a step.
    DWORD valueAt(int x, int y) const {
        DWORD v = 0;
        std::memcpy(&v, pixels.data() + y * pitch + x * bytes, static_cast<std::size_t>(bytes));
        return v;
    }
};

// The plain form, without wide lanes or streaming, is the reference here; the other forms are
// compared with it byte by byte. This shows that the forms agree, while the tests with worked-out
// pixels show that the colours are right.
TEST(FramePainter, EveryFormOfTheRowsPaintsTheBytesOfThePixelByPixelForm) {
    // The display's size against the 45 x 30 work surface stretched over it gives the scale.
    struct Display {
        const char* what;
        int width, height;
    };
    // The names give the horizontal scale; the vertical one can differ. 120 x 60 is 2.67 times
    // across but twice down, and 405 x 90 is nine times across and three times down.
    const Display displays[] = {
        {"shrunk", 30, 20},         {"unscaled", 45, 30},       {"a little wider", 50, 34},
        {"2.67 times", 120, 60},    {"5.33 times", 240, 120},   {"nine times", 405, 90},
    };
    struct Layouts {
        PixelLayout frame, out;
    };
    // A palette output is paired with a palette frame alone, since the painter refuses it for a
    // frame of another layout.
    const Layouts layouts[] = {
        {PixelLayout::Xrgb8888, PixelLayout::Xrgb8888}, {PixelLayout::Rgb565, PixelLayout::Rgb565},
        {PixelLayout::Rgb565, PixelLayout::Xrgb8888},   {PixelLayout::Rgb555, PixelLayout::Xrgb8888},
        {PixelLayout::Xrgb8888, PixelLayout::Rgb565},   {PixelLayout::Rgb888, PixelLayout::Rgb888},
        {PixelLayout::Rgb888, PixelLayout::Xrgb8888},   {PixelLayout::Xrgb8888, PixelLayout::Xbgr8888},
        {PixelLayout::Palette8, PixelLayout::Palette8}, {PixelLayout::Palette8, PixelLayout::Xrgb8888},
    };
    struct Form {
        const char* what;
        bool wide;
        std::size_t streamedFrom;
    };
    const std::size_t never = std::numeric_limits<std::size_t>::max();
    std::vector<Form> forms{{"streamed", false, 0}};
    // The wide forms are added just where the processor has the lanes. Elsewhere the streamed form
    // is still compared.
    if (processorHasWideLanes()) {
        forms.push_back({"wide", true, never});
        forms.push_back({"wide and streamed", true, 0});
    }
    for (const Display& d : displays)
        for (const Layouts& l : layouts)
            for (bool placedLarger : {false, true}) {
                SCOPED_TRACE(std::string(d.what) + ", layouts " + std::to_string(static_cast<int>(l.frame)) + " to " +
                             std::to_string(static_cast<int>(l.out)) + (placedLarger ? ", placed 1.5 times its size" : ""));
                // Different seeds give the two surfaces different contents, so a caption pixel
                // painted from the wrong source is likely to show.
                const NativeSource work(45, 30, l.frame, 7), caption(10, 6, l.frame, 11);
                const int w = d.width, h = d.height;
                FrameStep fill;
                fill.kind = FrameStep::Kind::Fill;
                fill.clip = fill.dstRect = RECT{0, 0, w, h};
                fill.fillValue = caption.valueAt(0, 0);
                FrameStep stretch;
                stretch.kind = FrameStep::Kind::Copy;
                stretch.source = work.view();
                stretch.srcRect = RECT{0, 0, 45, 30};
                stretch.dstRect = RECT{0, 0, w, h};
                stretch.clip = RECT{3, 2, w - 5, h - 1};  // spans that start inside the rows
                FrameStep keyed;
                keyed.kind = FrameStep::Kind::Copy;
                keyed.source = caption.view();
                keyed.srcRect = RECT{0, 0, 10, 6};
                keyed.dstRect = keyed.clip = RECT{w / 3, h / 3, w / 3 + 10, h / 3 + 6};
                keyed.keyed = true;
                // The key is read from the caption itself, so at least pixel (2, 1) is left out in
                // each layout and the copy has to break its span there.
                keyed.keyLow = keyed.keyHigh = caption.valueAt(2, 1);
                FrameStep junk;
                junk.kind = FrameStep::Kind::Junk;
                // The clip starts one pixel inside dstRect, so the stripes begin part way through
                // their pattern.
                junk.clip = RECT{1, 1, w / 4 + 1, h / 4 + 1};
                junk.dstRect = RECT{0, 0, w / 4 + 1, h / 4 + 1};
                const std::vector<FrameStep> steps{fill, stretch, keyed, junk};
                ComposedFrame frame = frameOf(w, h, steps, l.frame);
                frame.palette = portable::defaultPalette();
                // The larger placement truncates odd sizes: a width of 45 becomes 67. Its offset
                // of (5, 3), with the 7 columns and 2 rows added to the output below, leaves
                // unpainted margins around it.
                const RECT place = placedLarger ? RECT{5, 3, 5 + w * 3 / 2, 3 + h * 3 / 2} : RECT{0, 0, w, h};
                const int outW = static_cast<int>(place.right) + 7, outH = static_cast<int>(place.bottom) + 2;
                const int outBytes = portable::bytesPerPixel(l.out);
                const int pitch = outW * outBytes + 12;
                // Each call gets a fresh buffer and scratch, while the frame and placement are
                // shared by reference. Any difference between two results therefore comes from the
                // two arguments.
                auto paint = [&](bool wide, std::size_t streamedFrom) {
                    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pitch) * outH + 2 * guardBytes, guard);
                    PaintTarget target;
                    target.pixels = bytes.data() + guardBytes;
                    target.width = outW;
                    target.height = outH;
                    target.pitch = pitch;
                    target.layout = l.out;
                    target.place = place;
                    PaintScratch scratch;
                    scratch.wideLanes = wide;
                    scratch.streamedFrom = streamedFrom;
                    // The presented area starts at (2, 1), so the first columns and row of the
                    // display stay unpainted. EXPECT is used because a fatal assertion needs a
                    // function returning void, and this lambda returns the buffer.
                    EXPECT_TRUE(portable::paintFrame(frame, RECT{2, 1, w, h}, target, scratch));
                    return bytes;
                };
                const std::vector<std::uint8_t> expected = paint(false, never);
                for (const Form& f : forms) {
                    SCOPED_TRACE(f.what);
                    const std::vector<std::uint8_t> got = paint(f.wide, f.streamedFrom);
                    // The comparison covers row tails and guards as well as pixels, so the guard
                    // checks made on the reference below hold for the other forms too.
                    for (std::size_t i = 0; i < got.size(); ++i)
                        ASSERT_EQ(got[i], expected[i]) << "byte " << i << " of the output and its guards";
                }
                // The reference form writes only the placement, inside the output, as ever.
                for (int i = 0; i < guardBytes; ++i) ASSERT_EQ(expected[static_cast<std::size_t>(i)], guard);
                for (int y = 0; y < outH; ++y)
                    for (int i = outW * outBytes; i < pitch; ++i)
                        ASSERT_EQ(expected[static_cast<std::size_t>(guardBytes + y * pitch + i)], guard) << "row " << y;
            }
}

// The frame has no steps, so the refusal has to come from the pairing of layouts and not from
// anything a step asks for.
TEST(FramePainter, RefusesAPaletteOutputForAFrameOfAnotherLayout) {
    const std::vector<FrameStep> none;
    Output out(2, 2);
    PaintScratch scratch;
    EXPECT_FALSE(portable::paintFrame(frameOf(2, 2, none), RECT{0, 0, 2, 2}, out.target(PixelLayout::Palette8), scratch));
    EXPECT_TRUE(out.guardsIntact());
}

}  // namespace
