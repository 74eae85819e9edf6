// composeFrame: one frame from the scene to the screen.
#pragma once

#include "platform/win32.h"

// Lets the scene advance, converts its canvas into the work surface, adds the info line, places
// the work surface on the back surface (stretched, or centred on black), adds the two corner
// captions and presents. 0 when the frame was shown or nothing needed showing; otherwise the
// first failing status, with the rest of the frame skipped.
HRESULT composeFrame();
