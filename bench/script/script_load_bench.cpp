// A long script through the headless host: N key presses given out of time order are scheduled,
// then played back by moving the clock across them and taking every event. Loading and playing
// back should grow as N log N; the complexity fit says which it is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/portable/hosts/headless/headless.h"

namespace {

// Times over 2,000 s of clock in a fixed scrambled order.
std::vector<DWORD> scrambledTimes(std::size_t count) {
    std::mt19937 engine(1);
    std::vector<DWORD> times(count);
    for (DWORD& t : times) t = static_cast<DWORD>(engine() % 2'000'000);
    return times;
}

void scheduleAndPlayBack(benchmark::State& state) {
    const std::vector<DWORD> times = scrambledTimes(static_cast<std::size_t>(state.range(0)));
    portable::HostEvent press;
    press.kind = portable::HostEvent::Kind::KeyDown;
    press.virtualKey = 'O';
    for (auto _ : state) {
        portable::HeadlessHost host;
        for (DWORD t : times) host.schedule(t, press);
        portable::HostEvent e;
        std::size_t taken = 0;
        // The clock in steps of 100 ms, as a program that polls between its frames moves it.
        for (DWORD now = 0; now <= 2'000'000; now += 100) {
            while (host.pollEvent(e)) ++taken;
            host.advanceClock(100);
        }
        while (host.pollEvent(e)) ++taken;
        benchmark::DoNotOptimize(taken);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(scheduleAndPlayBack)->RangeMultiplier(2)->Range(25'000, 200'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
