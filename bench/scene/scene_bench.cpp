// Costs of the animated scene: one full step of the built-in recipe on a 745 x 550 input, each
// layer alone, and the overlay blend over 720 x 540 on its table path (weight 0.25) and its
// half path (weight 0.5).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "image/channel_blend.h"
#include "image/image32.h"
#include "platform/portable/hosts/host.h"
#include "scene/picture_recipe.h"
#include "scene/scene.h"
#include "scene/scene_layer.h"
#include "shared/frame_clock.h"

namespace {

// A clock that moves 16 ms per reading pair, so that every step drifts the layers.
class SteppingClock : public portable::Host {
  public:
    DWORD ms = 0;
    LONGLONG counterFrequency() override { return 0; }
    DWORD milliseconds() override { return ms; }
};

SteppingClock stepping;

std::unique_ptr<Image32> syntheticPicture(int w, int h, std::uint32_t seed) {
    auto img = std::make_unique<Image32>(w, h, 0);
    std::uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            img->row(y)[x] = (static_cast<std::uint32_t>(x * 255 / (w - 1)) << 16) |
                             (static_cast<std::uint32_t>(y * 255 / (h - 1)) << 8) | ((s >> 24) & 0xFF);
        }
    return img;
}

struct BuiltScene {
    std::unique_ptr<Image32> input = syntheticPicture(745, 550, 7);
    Scene scene;
    BuiltScene() {
        portable::installHost(&stepping);
        FrameClock::calibrate();
        composePicture(scene);
        scene.attach(input.get(), 0, 1);
        scene.stepIfDue();  // the first step draws every random value
    }
    ~BuiltScene() { scene.detach(); }
};

void BM_SceneStep(benchmark::State& state) {
    BuiltScene built;
    for (auto _ : state) {
        stepping.ms += 16;
        built.scene.advanceAll();
        benchmark::DoNotOptimize(built.scene.canvas->pixels[0]);
    }
}
BENCHMARK(BM_SceneStep)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same step a fixed number of times, for instruction counts under callgrind: the counts of
// the 21-step run minus those of the 1-step run are 20 steps without the set-up's first step.
BENCHMARK(BM_SceneStep)->Name("BM_SceneStepCounted")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneStep)->Name("BM_SceneStepCounted")->Iterations(21)->Unit(benchmark::kMillisecond);

void BM_SceneLayer(benchmark::State& state) {
    BuiltScene built;
    SceneLayer& layer = *built.scene.layers[state.range(0)];
    for (auto _ : state) {
        stepping.ms += 16;
        double sx = 0.0, sy = 0.0;
        layer.advance(0.016, sx, sy, false);
        layer.render(false);
        benchmark::DoNotOptimize(built.scene.canvas->pixels[0]);
    }
}
BENCHMARK(BM_SceneLayer)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OverlayBlend(benchmark::State& state) {
    auto canvas = syntheticPicture(720, 540, 1);
    auto overlay = syntheticPicture(720, 540, 2);
    ChannelBlend blend;
    const double w = state.range(0) / 100.0;
    blend.setWeights(w, w, w);
    for (auto _ : state) {
        blend.blendAt(*canvas, 0, 0, *overlay, 0, 0, 719, 539);
        benchmark::DoNotOptimize(canvas->pixels[0]);
    }
}
BENCHMARK(BM_OverlayBlend)
    ->Arg(25)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
