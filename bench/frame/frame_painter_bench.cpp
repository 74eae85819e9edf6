// The frame painter alone: the 720 x 540 work surface stretched over a whole display (as the
// software road paints it into the window's framebuffer), centred on black, and converted from
// 16 bits, with the two keyed captions on top; one paint per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/portable/hosts/frame_painter.h"

namespace {

using portable::ComposedFrame;
using portable::FrameStep;
using portable::PixelLayout;

// Owns its pixel bytes, while the views it hands out only point into them, so a Surface has to
// outlive every FrameStep built from it.
struct Surface {
    int width, height, bytes;
    std::vector<std::uint8_t> pixels;
    // Widening w first makes the whole product a size_t instead of an int.
    Surface(int w, int h, int b) : width(w), height(h), bytes(b), pixels(static_cast<std::size_t>(w) * h * b) {
        std::uint32_t state = 1;
        // Seeded with 1 each time, so runs repeat exactly; the first byte is 2594263102 >> 24 =
        // 154. The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        for (auto& p : pixels) p = static_cast<std::uint8_t>((state = state * 1686629717u + 907633385u) >> 24);
    }
    portable::PixelView view(PixelLayout layout) const {
        portable::PixelView v;
        v.pixels = pixels.data();
        v.width = width;
        v.height = height;
        // Pitch is in bytes with no row padding: 720 pixels at 16 bits give 1440.
        v.pitch = width * bytes;
        v.layout = layout;
        return v;
    }
};

// Any scaling comes from dst differing in size from the source, since the source rectangle is the
// whole surface and the clip cuts nothing off dst.
FrameStep copy(const Surface& s, PixelLayout layout, RECT dst, bool keyed) {
    FrameStep step;
    step.kind = FrameStep::Kind::Copy;
    step.source = s.view(layout);
    step.srcRect = RECT{0, 0, s.width, s.height};
    step.dstRect = dst;
    step.clip = dst;
    step.keyed = keyed;
    return step;
}

// Display width and height, stretched (1) or centred (0), 16-bit source (1) or 32-bit (0).
void BM_PaintFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool stretched = state.range(2) != 0;
    const PixelLayout layout = state.range(3) != 0 ? PixelLayout::Rgb565 : PixelLayout::Xrgb8888;
    const int bytes = layout == PixelLayout::Rgb565 ? 2 : 4;
    const Surface work(720, 540, bytes), site(88, 16, bytes), title(72, 16, bytes);
    std::vector<FrameStep> steps;
    const RECT whole{0, 0, width, height};
    if (stretched) {
        steps.push_back(copy(work, layout, whole, false));
    } else {
        // The fill is pushed before the picture, which then covers its middle.
        FrameStep black;
        black.kind = FrameStep::Kind::Fill;
        black.clip = black.dstRect = whole;
        steps.push_back(black);
        // On 3840 x 2160 this gives x = 1560 and y = 810; on 720 x 540 both are 0 and the picture
        // hides the whole fill.
        const int x = (width - 720) / 2, y = (height - 540) / 2;
        steps.push_back(copy(work, layout, RECT{x, y, x + 720, y + 540}, false));
    }
    // Each caption rectangle has its surface's own size (100 - 12 = 88 wide, 16 high), so captions
    // are not scaled, whatever the display.
    steps.push_back(copy(site, layout, RECT{12, height - 28, 100, height - 12}, true));
    steps.push_back(copy(title, layout, RECT{width - 84, height - 28, width - 12, height - 12}, true));
    ComposedFrame frame;
    frame.width = width;
    frame.height = height;
    frame.layout = layout;
    // The frame borrows the vector's storage: a push_back after this could reallocate it and leave
    // the pointer dangling.
    frame.steps = steps.data();
    frame.stepCount = steps.size();
    std::vector<std::uint8_t> window(static_cast<std::size_t>(width) * height * 4);
    portable::PaintTarget out;
    out.pixels = window.data();
    out.width = width;
    out.height = height;
    out.pitch = width * 4;
    out.layout = PixelLayout::Xrgb8888;
    out.place = whole;
    // Declared outside the loop so that all iterations share one scratch object.
    portable::PaintScratch scratch;
    for (auto _ : state) {
        portable::paintFrame(frame, whole, out, scratch);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    // Counts the bytes written to the 32-bit window, so 16-bit and 32-bit sources are measured on
    // the same scale.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}

}  // namespace

BENCHMARK(BM_PaintFrame)
    ->ArgNames({"width", "height", "stretched", "from16"})
    ->Args({720, 540, 0, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({3840, 2160, 1, 0})
    ->Args({3840, 2160, 0, 0})
    ->Args({1920, 1080, 1, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
