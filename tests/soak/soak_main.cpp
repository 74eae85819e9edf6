// tavrelle-soak: a long fault soak of the whole program under the headless host.
//   tavrelle-soak [FIRST_SEED [EPISODES [EPISODE_MS]]]
// Prints the totals and every problem; exits 1 when there was any.
#include <cstdio>
#include <cstdlib>

#include "tests/soak/soak_run.h"

int main(int argc, char** argv) {
    const auto firstSeed = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1);
    const int episodes = argc > 2 ? std::atoi(argv[2]) : 20;
    const auto episodeMs = static_cast<DWORD>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 60000);

    soak::SoakTotals totals;
    for (int i = 0; i < episodes; ++i) {
        const soak::SoakTotals one = soak::runSoak(firstSeed + static_cast<std::uint32_t>(i), 1, episodeMs);
        totals.episodes += one.episodes;
        totals.fatalExits += one.fatalExits;
        totals.framesPresented += one.framesPresented;
        totals.faultsInjected += one.faultsInjected;
        totals.inputsInjected += one.inputsInjected;
        totals.recoveries += one.recoveries;
        for (const std::string& p : one.problems) {
            std::printf("problem: %s\n", p.c_str());
            totals.problems.push_back(p);
        }
        std::printf("episode %d: frames %llu, faults %d, inputs %d, recoveries %d%s\n", i + 1,
                    static_cast<unsigned long long>(one.framesPresented), one.faultsInjected, one.inputsInjected,
                    one.recoveries, one.fatalExits ? ", fatal exit" : "");
        std::fflush(stdout);
    }
    std::printf("episodes %d, fatal exits %d, frames presented %llu, faults injected %d, inputs %d, recoveries %d, "
                "problems %zu\n",
                totals.episodes, totals.fatalExits, static_cast<unsigned long long>(totals.framesPresented),
                totals.faultsInjected, totals.inputsInjected, totals.recoveries, totals.problems.size());
    return totals.problems.empty() ? 0 : 1;
}
