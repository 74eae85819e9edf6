// The info line: display size, depth, conversion path, frame time and scene rendering time,
// drawn at the top left of the work surface while it is switched on (key P).
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "shell/text_format.h"

// The text is refreshed at most once per this many milliseconds.
inline constexpr std::int32_t infoIntervalMs = 500;

// State kept between frames.
struct InfoLine {
    char text[textBufferSize] = {};  // the last formatted line; empty at start
    bool started = false;            // the interval start has been read once
    std::int32_t intervalStart = 0;  // clock reading at which the current measuring interval began
    int frameCount = 0;              // frames counted in the current interval
};

extern InfoLine infoLine;

// "720x540 32 bpp!  16  9 ms  ": '!' for the direct conversion path, '?' for the tables.
void formatInfoLine(char* buffer, int width, int height, int depth, bool standard, int averageMs, int renderMs);

// With reset: restarts the measuring interval and draws nothing. Without: counts a frame,
// refreshes the text when 500 ms have passed and draws it. Does nothing while the line is off.
HRESULT updateInfoLine(bool reset);
