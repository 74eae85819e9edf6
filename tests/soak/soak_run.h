// Runs the whole program under the headless host through a soak script and checks how it went:
// it ends only at the script's end or through a defined fatal exit (with the error box that exit
// shows, and only while a refusal made it possible), presents frames again after every fault it
// recovers from, lays every full-screen frame out for the display it is shown on, never shows
// surface memory nobody painted, and asks the About box no more often than a person would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/portable/hosts/host.h"
#include "tests/soak/soak_script.h"

namespace soak {

struct SoakEpisode {
    std::uint32_t seed = 0;
    int status = 0;          // what WinMain returned
    DWORD endedAtMs = 0;     // the host's clock when WinMain returned
    bool endedEarly = false;  // before the script's end: a fatal exit
    int exitCodeShown = 0;   // the exit code of the error box, 0 when none was shown
    std::uint64_t framesPresented = 0;
    int faultsInjected = 0;  // display faults scheduled before the end
    int inputsInjected = 0;  // keys, clicks and window events scheduled before the end
    int recoveries = 0;      // recoverable faults followed by a presented frame
    // Full-screen frames whose size (the whole display) is not the display size the program laid
    // the frame out for (a problem when there is any).
    std::uint64_t misSizedFrames = 0;
    DWORD firstMisSizedMs = 0;
    int errorBoxes = 0;  // the error box of a fatal exit
    int aboutBoxes = 0;  // About boxes shown
    std::vector<std::string> problems;  // empty when the run went as the program defines
};

SoakEpisode runSoakEpisode(const SoakScript& script, portable::PixelLayout desktopLayout);

struct SoakTotals {
    int episodes = 0;
    int fatalExits = 0;
    std::uint64_t framesPresented = 0;
    int faultsInjected = 0;
    int inputsInjected = 0;
    int recoveries = 0;
    std::uint64_t misSizedFrames = 0;
    std::vector<std::string> problems;  // each prefixed with its episode's seed
};

// Adds one episode's figures and problems (each prefixed with its seed) to the totals.
void addEpisode(SoakTotals& totals, const SoakEpisode& episode);

// The desktop of the episode with this index: 32 bits per pixel for even ones, 16 for odd ones.
portable::PixelLayout soakDesktopLayout(int index);

// `episodes` runs of `episodeMs` each, seeds firstSeed, firstSeed + 1, ...; desktops alternate
// between 32 and 16 bits per pixel.
SoakTotals runSoak(std::uint32_t firstSeed, int episodes, DWORD episodeMs);

}  // namespace soak
