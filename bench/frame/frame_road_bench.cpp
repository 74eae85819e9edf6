// Presented frames per second through the whole frame road: the program runs in-process under
// the headless host with a free Sleep and a virtual clock that moves 10 ms per presented frame
// (the pace the program asks for), so that only the work of the frames is timed. The roads: the
// 720 x 540 window at 32 bits, 800 x 600 x 16 full screen stretched, the digit mosaic of style 2
// in the window, and full screen stretched over 1920 x 1080 x 32 and 3840 x 2160 x 32 desktops.
// Rows ending in "Composed" run on the display that holds its surfaces as steps and paints each
// presented frame into its own framebuffer, as the real window's software road paints into the
// window; the others keep every surface in memory. Each run warms up, then times a fixed number
// of presents.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/portable/hosts/headless/headless.h"
#include "platform/portable/resources/resource_table.h"
#include "platform/win32.h"
#include "resources/embedded_resources.h"
#include "shell/win_main.h"
#include "tests/program_run/program_run.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t warmUpFrames = 30;
constexpr std::uint64_t timedFrames = 300;
constexpr DWORD frameStepMs = 10;

// Counts presents, moves the clock on by one frame's pace after each and closes the window after
// the timed frames; nothing is captured.
class TimingHost : public portable::HeadlessHost {
public:
    explicit TimingHost(portable::HeadlessConfig config) : HeadlessHost(std::move(config)) { setSleepFree(true); }

    void present(const portable::PixelView& primary, const RECT& area, bool fullScreen) override {
        HeadlessHost::present(primary, area, fullScreen);
        const std::uint64_t n = presentCount();
        if (n == warmUpFrames) {
            start_ = Clock::now();
            fullScreenAtStart_ = fullScreen;
        }
        if (n == warmUpFrames + timedFrames) {
            seconds_ = std::chrono::duration<double>(Clock::now() - start_).count();
            portable::HostEvent close;
            close.kind = portable::HostEvent::Kind::Close;
            schedule(now(), close);
        }
        advanceClock(frameStepMs);
    }

    double seconds() const { return seconds_; }
    bool fullScreenAtStart() const { return fullScreenAtStart_; }

private:
    Clock::time_point start_{};
    double seconds_ = 0.0;
    bool fullScreenAtStart_ = false;
};

struct Road {
    portable::DisplayMode desktop;
    std::vector<portable::DisplayMode> modes;
    std::vector<std::pair<DWORD, portable::HostEvent>> input;
    bool fullScreen;
    bool composeFrames = false;
    bool desktopModeAllowed = false;  // false: only the listed modes can be set
};

portable::HostEvent keyEvent(portable::HostEvent::Kind kind, int vk, bool alt) {
    portable::HostEvent e;
    e.kind = kind;
    e.virtualKey = vk;
    e.alt = alt;
    return e;
}

void addKey(Road& road, DWORD atMs, int vk, bool alt) {
    road.input.push_back({atMs, keyEvent(portable::HostEvent::Kind::KeyDown, vk, alt)});
    road.input.push_back({atMs, keyEvent(portable::HostEvent::Kind::KeyUp, vk, alt)});
}

void runRoad(benchmark::State& state, const Road& road) {
    double seconds = 0.0;
    std::uint64_t runs = 0;
    for (auto _ : state) {
        testing_support::resetProgramState();
        portable::HeadlessConfig config;
        config.desktop = road.desktop;
        config.fullScreenModes = road.modes;
        config.keepLastFrames = 0;
        config.composeFrames = road.composeFrames;
        TimingHost host(config);
        // The display offers only the listed modes: its own desktop mode is refused, unless the
        // road is the desktop's own mode.
        if (!road.desktopModeAllowed) host.scheduleFault(0, portable::HeadlessFault::refuseMode(road.desktop));
        for (const auto& [at, e] : road.input) host.schedule(at, e);
        portable::installHost(&host);
        portable::installResourceTable(&embeddedResourceTable());
        char noArguments[] = "";
        const int status = WinMain(nullptr, nullptr, noArguments, SW_SHOWDEFAULT);
        testing_support::resetProgramState();
        portable::installResourceTable(nullptr);
        portable::installHost(nullptr);
        if (status != 0 || host.seconds() <= 0.0 || host.fullScreenAtStart() != road.fullScreen) {
            state.SkipWithError("the program did not present the timed frames in the expected mode");
            return;
        }
        state.SetIterationTime(host.seconds() / static_cast<double>(timedFrames));
        seconds += host.seconds();
        ++runs;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(runs * timedFrames) / seconds);
    state.counters["ms_per_frame"] = benchmark::Counter(1000.0 * seconds / static_cast<double>(runs * timedFrames));
}

const portable::DisplayMode desktop32{1024, 768, portable::PixelLayout::Xrgb8888, 60};

void BM_FrameRoad_Window32(benchmark::State& state) {
    runRoad(state, Road{desktop32, {}, {}, false});
}

void BM_FrameRoad_FullScreen800x600x16Stretched(benchmark::State& state) {
    Road road{desktop32, {{800, 600, portable::PixelLayout::Rgb565, 60}}, {}, true};
    addKey(road, 50, VK_RETURN, true);  // Alt+Enter: the desktop mode and 800 x 600 x 32 are refused
    runRoad(state, road);
}

void BM_FrameRoad_Window32MosaicStyle2(benchmark::State& state) {
    Road road{desktop32, {}, {}, false};
    addKey(road, 50, 'M', false);
    addKey(road, 60, 'M', false);
    runRoad(state, road);
}

Road fullScreenStretched(int width, int height, bool composeFrames) {
    const portable::DisplayMode desktop{width, height, portable::PixelLayout::Xrgb8888, 60};
    Road road{desktop, {}, {}, true, composeFrames, true};
    addKey(road, 50, VK_RETURN, true);  // Alt+Enter: full screen in the desktop's own mode
    return road;
}

void BM_FrameRoad_Window32Composed(benchmark::State& state) {
    runRoad(state, Road{desktop32, {}, {}, false, true});
}

void BM_FrameRoad_FullScreen1920x1080x32Stretched(benchmark::State& state) {
    runRoad(state, fullScreenStretched(1920, 1080, false));
}

void BM_FrameRoad_FullScreen1920x1080x32StretchedComposed(benchmark::State& state) {
    runRoad(state, fullScreenStretched(1920, 1080, true));
}

void BM_FrameRoad_FullScreen3840x2160x32Stretched(benchmark::State& state) {
    runRoad(state, fullScreenStretched(3840, 2160, false));
}

void BM_FrameRoad_FullScreen3840x2160x32StretchedComposed(benchmark::State& state) {
    runRoad(state, fullScreenStretched(3840, 2160, true));
}

}  // namespace

// One iteration is one timed frame (manual time: the run's time over its frames); each run of
// the program gives one iteration's figure.
BENCHMARK(BM_FrameRoad_Window32)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRoad_FullScreen800x600x16Stretched)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRoad_Window32MosaicStyle2)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FrameRoad_Window32Composed)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRoad_FullScreen1920x1080x32Stretched)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRoad_FullScreen1920x1080x32StretchedComposed)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRoad_FullScreen3840x2160x32Stretched)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRoad_FullScreen3840x2160x32StretchedComposed)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
