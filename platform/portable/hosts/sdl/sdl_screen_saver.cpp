// The desktop's screen saver: held off while the player covers the screen, as a full-screen
// picture that nobody touches is still being watched; in a window, and whenever the window is
// minimised, the desktop's saver starts after its own idle time as it does for any program.
#include "platform/portable/hosts/sdl/sdl_host_object.h"

#include <SDL_syswm.h>

namespace portable::sdl {

namespace {

// SDL holds the saver off through the desktop's D-Bus screen saver service where one answers,
// and otherwise through the X server's screen saver extension; letting it go again undoes only
// the first (SDL 2.26), so on a desktop without that service the saver would never start again
// after the first full screen. The X server counts the hold per client: it is let go here on
// SDL's own connection (a no-op where SDL held nothing there).
void releaseX11Hold(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using SuspendFunction = int (*)(Display*, int);
    static void* const library = SDL_LoadObject("libXss.so.1");
    static const auto suspend =
        library ? reinterpret_cast<SuspendFunction>(SDL_LoadFunction(library, "XScreenSaverSuspend")) : nullptr;
    if (suspend) suspend(info.info.x11.display, 0);  // sent with SDL's next look at its events
}

}  // namespace

void SdlHost::followScreenSaver() {
    const bool hold = fullScreen_ && !minimised_;
    if (hold == screenSaverHeld_) return;
    screenSaverHeld_ = hold;
    if (hold) {
        SDL_DisableScreenSaver();
        return;
    }
    SDL_EnableScreenSaver();
    releaseX11Hold(window_);
}

}  // namespace portable::sdl
