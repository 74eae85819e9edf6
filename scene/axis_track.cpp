/*
 * Draws each instance's random phase and step from separate generator states, so redrawing one
 * leaves the other's sequence where it was.
 */
#include "scene/axis_track.h"

#include "image/lcg32.h"

void AxisTrack::drawPhase(int i) {
    phases[i] = static_cast<float>(static_cast<double>(Lcg32::next32(phaseRng)) / 65536.0);
}

int AxisTrack::stepFor(bool redraw, int i) {
    if (redraw) {
        steps[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(stepMin));
        const std::int64_t count = static_cast<std::int64_t>(stepMax) - stepMin + 1;
        // A one-value range keeps stepMin without advancing stepRng; for -10 to 10, count is 21
        // and a draw of 25 gives 4 - 10 = -6.
        if (count > 1) {
            const std::int64_t drawn = static_cast<std::int64_t>(Lcg32::next16(stepRng)) % count + stepMin;
            steps[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(drawn & 0xFFFF));
        }
    }
    return steps[i];
}

bool AxisTrack::resizeTo(OwnedArray<float>& a, int count) {
    if (count < 1) count = 1;
    return a.count() == count || a.resize(count);
}

bool AxisTrack::resizeTo(OwnedArray<std::int16_t>& a, int count) {
    if (count < 1) count = 1;
    return a.count() == count || a.resize(count);
}
