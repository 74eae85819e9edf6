#include "platform/portable/hosts/sdl/sdl_x_errors.h"

#include <X11/Xlib.h>

namespace portable::sdl {

namespace {

// Xlib calls one process-wide handler with no context of the caller's, so what it needs is here.
struct PassingWindows {
    unsigned long ownWindow = 0;
    XErrorHandler previous = nullptr;
    bool installed = false;
} passing;

int takeOrPassOn(Display* display, XErrorEvent* event) {
    if (isPassingWindowError(event->error_code, event->resourceid, passing.ownWindow)) return 0;
    return passing.previous ? passing.previous(display, event) : 0;
}

}  // namespace

bool isPassingWindowError(int errorCode, unsigned long resource, unsigned long ownWindow) {
    const bool noSuchWindow = errorCode == BadWindow || errorCode == BadDrawable;
    return noSuchWindow && resource != ownWindow;
}

void takePassingWindowErrors(unsigned long ownWindow) {
    passing.ownWindow = ownWindow;
    if (passing.installed) return;
    passing.previous = XSetErrorHandler(takeOrPassOn);
    passing.installed = true;
}

}  // namespace portable::sdl
