// The desktop's integer scale factor on high-density screens: how many screen pixels show one
// pixel of a program that knows nothing of the screen's density. The 720 x 540 window is shown
// that many times larger, as a desktop does for programs that declare no awareness of it.
#pragma once

namespace portable::sdl {

// The factor that X resources (the text of the resource manager's database) ask for through
// Xft.dpi: its dots per inch over 96, rounded down, at least 1 and at most 8. 1 when they
// name none.
int scaleFromResources(const char* resources);

// The scale factor of the desktop SDL shows windows on (X11: Xft.dpi); 1 elsewhere.
int desktopScale();

}  // namespace portable::sdl
