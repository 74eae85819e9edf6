// The pixel conversion of one 720 x 540 canvas: the table-free 5-6-5 packing the program uses
// for 16-bit displays, the lookup-table path for layouts the packing does not cover (5-5-5 and
// red-low 32 bits), and SDL_ConvertPixels on the same data for comparison.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "present/pixel_rows.h"
#include "shared/pixel_converter.h"

namespace {

constexpr int canvasWidth = 720;
constexpr int canvasHeight = 540;

// A canvas with smooth gradients and noise in the low bits, like a dithered picture.
const std::vector<std::uint32_t>& canvas() {
    // Built once, on the first call, and then shared, so every conversion here reads identical
    // pixels.
    static const std::vector<std::uint32_t> pixels = [] {
        std::vector<std::uint32_t> p(static_cast<std::size_t>(canvasWidth) * canvasHeight);
        std::uint32_t s = 0;
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x) {
                s = s * 1686629717u + 907633385u;
                // The top three bits give 0 to 7, so the XOR below touches only a channel's low
                // three bits and cannot push it past 255: at x = 719 red is 255, and noise 7 makes
                // it 248.
                const std::uint32_t noise = s >> 29;
                const std::uint32_t r = static_cast<std::uint32_t>(x * 255 / (canvasWidth - 1)) ^ noise;
                const std::uint32_t g = static_cast<std::uint32_t>(y * 255 / (canvasHeight - 1)) ^ noise;
                // Blue has no gradient; it is eight pseudo-random bits of the same state.
                const std::uint32_t b = (s >> 16) & 0xFF;
                p[static_cast<std::size_t>(y) * canvasWidth + static_cast<std::size_t>(x)] = (r << 16) | (g << 8) | b;
            }
        return p;
    }();
    return pixels;
}

// A null converter selects the table-free packing, any other the lookup path. The pitch is in
// bytes, while the input advances by canvasWidth whole 32-bit pixels per row.
void convertCanvasRows(std::uint8_t* out, int pitch, int depth, const PixelConverter* converter) {
    const std::uint32_t* in = canvas().data();
    for (int y = 0; y < canvasHeight; ++y) {
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch;
        if (converter) convertRowLookup(in + static_cast<std::ptrdiff_t>(y) * canvasWidth, canvasWidth, row, depth, *converter);
        else convertRowStandard(in + static_cast<std::ptrdiff_t>(y) * canvasWidth, canvasWidth, row, depth);
    }
}

void setPixelCounters(benchmark::State& state) {
    // One iteration is one canvas of 388,800 pixels. The bytes below are those of the 32-bit
    // source, so the rates of 16-bit and 32-bit outputs compare directly.
    state.SetItemsProcessed(state.iterations() * canvasWidth * canvasHeight);
    state.SetBytesProcessed(state.iterations() * canvasWidth * canvasHeight * 4);
}

void BM_Convert_Rgb565_Packed(benchmark::State& state) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(canvasWidth) * canvasHeight * 2);
    for (auto _ : state) {
        // 16-bit output has two bytes per pixel, so a row takes 1440 bytes and the buffer holds
        // exactly 540 of them.
        convertCanvasRows(out.data(), canvasWidth * 2, 16, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setPixelCounters(state);
}

void BM_Convert_Rgb555_Tables(benchmark::State& state) {
    static PixelConverter converter;
    // Five bits each: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4, with bit 15 unused.
    converter.setMasks(16, 0x7C00, 0x03E0, 0x001F);
    // Called after the masks are set and before the loop, so the timing holds only the conversion
    // through the tables, not their construction.
    converter.buildTables();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(canvasWidth) * canvasHeight * 2);
    for (auto _ : state) {
        convertCanvasRows(out.data(), canvasWidth * 2, 16, &converter);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setPixelCounters(state);
}

void BM_Convert_Xbgr8888_Tables(benchmark::State& state) {
    static PixelConverter converter;
    // Red goes to the lowest byte and blue to the third, so a source pixel 0x00112233 corresponds
    // to 0x00332211.
    converter.setMasks(32, 0x000000FF, 0x0000FF00, 0x00FF0000);
    converter.buildTables();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(canvasWidth) * canvasHeight * 4);
    for (auto _ : state) {
        convertCanvasRows(out.data(), canvasWidth * 4, 32, &converter);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setPixelCounters(state);
}

// The format and bytesPerPixel must agree, because the buffer size and the output pitch both come
// from bytesPerPixel.
void sdlConvert(benchmark::State& state, Uint32 format, int bytesPerPixel) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(canvasWidth) * canvasHeight * static_cast<std::size_t>(bytesPerPixel));
    for (auto _ : state) {
        // SDL's RGB888 is a 32-bit format with an unused top byte, which matches the canvas
        // pixels; hence the source pitch of 720 * 4 = 2880 bytes.
        if (SDL_ConvertPixels(canvasWidth, canvasHeight, SDL_PIXELFORMAT_RGB888, canvas().data(), canvasWidth * 4, format,
                              out.data(), canvasWidth * bytesPerPixel) != 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setPixelCounters(state);
}

void BM_Convert_Rgb565_SdlConvertPixels(benchmark::State& state) { sdlConvert(state, SDL_PIXELFORMAT_RGB565, 2); }
void BM_Convert_Rgb555_SdlConvertPixels(benchmark::State& state) { sdlConvert(state, SDL_PIXELFORMAT_RGB555, 2); }
// SDL's BGR888 likewise takes four bytes and keeps red lowest, the same layout as the masks of the
// table benchmark.
void BM_Convert_Xbgr8888_SdlConvertPixels(benchmark::State& state) { sdlConvert(state, SDL_PIXELFORMAT_BGR888, 4); }

}  // namespace

// Each conversion is registered next to its SDL counterpart, so the two rows for one layout are
// printed together.
BENCHMARK(BM_Convert_Rgb565_Packed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert_Rgb565_SdlConvertPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert_Rgb555_Tables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert_Rgb555_SdlConvertPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert_Xbgr8888_Tables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert_Xbgr8888_SdlConvertPixels)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
