// Configuring PlayerState::converter (and PlayerState::displayDepth) from the work surface.
#pragma once

#include "platform/win32.h"

// Reads the work surface's pixel format into the converter and rebuilds its tables. A failed
// format query configures the standard 32-bit layout. E_OUTOFMEMORY when the tables cannot be
// had, else 0.
HRESULT configureConverter();
