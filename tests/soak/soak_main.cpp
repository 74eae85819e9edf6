// tavrelle-soak: a long fault soak of the whole program under the headless host.
//   tavrelle-soak [FIRST_SEED [EPISODES [EPISODE_MS]]]
// Prints the totals and every problem; exits 1 when there was any.
//   tavrelle-soak --script SEED [EPISODE_MS]
// Prints one episode's script, one item a line, to reproduce a problem.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/soak/soak_run.h"

namespace {

// Turns seeds into scripts of faults and inputs, then either prints one script or plays a series
// of them and reports. In a soak, main makes a script for each consecutive seed, runs it, adds the
// result to the totals and prints a line for the episode. The seed in a problem line can be given
// back with --script and the same episode length to list what was scheduled. The exit status
// depends on the collected problems alone; fatal exits are only counted.
int printScript(std::uint32_t seed, DWORD episodeMs) {
    const soak::SoakScript script = soak::makeSoakScript(seed, episodeMs);
    std::printf("desktop %dx%d, the About box answered %d\n", script.desktopWidth, script.desktopHeight,
                script.aboutAnswer);
    for (const soak::SoakItem& item : script.items) {
        std::printf("%6u %-24s", item.atMs, soak::soakKindName(item.kind));
        if (item.untilMs != item.atMs) std::printf(" until %u", item.untilMs);
        if (item.kind == soak::SoakKind::ChangeModeElsewhere || item.kind == soak::SoakKind::RefuseMode)
            std::printf(" %dx%dx%d", item.mode.width, item.mode.height, portable::bitsPerPixel(item.mode.layout));
        if (item.kind == soak::SoakKind::RefuseSurfaceKind) std::printf(" surface kind %d", static_cast<int>(item.surfaceKind));
        if (item.kind == soak::SoakKind::LockWithoutMemory || item.kind == soak::SoakKind::FlipStillDrawing)
            std::printf(" x%d", item.count);
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The length defaults to 60000 ms here as in a soak, because the script is made from the seed
    // and the length together. After a soak with another length, that length has to be passed here
    // too.
    if (argc > 2 && std::string(argv[1]) == "--script")
        return printScript(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)),
                           static_cast<DWORD>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 60000));
    // Without arguments the soak plays seeds 1 to 20 for 60000 ms each.
    const auto firstSeed = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1);
    const int episodes = argc > 2 ? std::atoi(argv[2]) : 20;
    const auto episodeMs = static_cast<DWORD>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 60000);

    soak::SoakTotals totals;
    for (int i = 0; i < episodes; ++i) {
        // Seeds follow the episode index: a first seed of 5 gives 5, 6, 7. The sum is unsigned, so
        // it wraps to 0 after the largest 32-bit value.
        const std::uint32_t seed = firstSeed + static_cast<std::uint32_t>(i);
        const soak::SoakScript script = soak::makeSoakScript(seed, episodeMs);
        // The desktop layout is chosen by the position in this soak and not by the seed, so a seed
        // played at another position may get another colour depth.
        const soak::SoakEpisode e = soak::runSoakEpisode(script, soak::soakDesktopLayout(i));
        soak::addEpisode(totals, e);
        for (const std::string& p : e.problems) std::printf("problem: seed %u: %s\n", seed, p.c_str());
        std::printf("episode %d (seed %u, %dx%dx%d desktop, About answered %d): frames %llu, faults %d, inputs %d, "
                    "recoveries %d",
                    i + 1, seed, script.desktopWidth, script.desktopHeight,
                    soak::soakDesktopLayout(i) == portable::PixelLayout::Xrgb8888 ? 32 : 16, script.aboutAnswer,
                    static_cast<unsigned long long>(e.framesPresented), e.faultsInjected, e.inputsInjected,
                    e.recoveries);
        if (e.misSizedFrames)
            std::printf(", %llu full-screen frames mis-sized from %u ms", static_cast<unsigned long long>(e.misSizedFrames),
                        e.firstMisSizedMs);
        // A nonzero code means an error box showed it; zero means the program ended silently. The
        // temporary string behind c_str() lives until the whole printf call is finished, so the
        // pointer stays valid.
        if (e.endedEarly)
            std::printf(", fatal exit at %u ms (%s)", e.endedAtMs,
                        e.exitCodeShown ? ("error box, exit code " + std::to_string(e.exitCodeShown)).c_str()
                                        : "silent, full screen");
        std::printf("\n");
        // Pushes each finished episode out at once, so a crash or a kill in a later one does not
        // lose its line when output is buffered.
        std::fflush(stdout);
    }
    std::printf("episodes %d, fatal exits %d, frames presented %llu, faults injected %d, inputs %d, recoveries %d, "
                "mis-sized full-screen frames %llu, problems %zu\n",
                totals.episodes, totals.fatalExits, static_cast<unsigned long long>(totals.framesPresented),
                totals.faultsInjected, totals.inputsInjected, totals.recoveries,
                static_cast<unsigned long long>(totals.misSizedFrames), totals.problems.size());
    return totals.problems.empty() ? 0 : 1;
}
