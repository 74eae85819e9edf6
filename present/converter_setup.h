// Configuring PlayerState::converter (and PlayerState::displayDepth) from the work surface.
#pragma once

// Reads the work surface's pixel format into the converter and rebuilds its tables. A failed
// format query configures the standard 32-bit layout.
void configureConverter();
