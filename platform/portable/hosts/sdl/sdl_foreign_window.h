// Someone else's X window that the SDL host draws into instead of a window of its own: the root
// window (the desktop background), a screen saver's window, any window named by its id. The host
// never maps, moves, sizes, titles or takes input from it. This part finds and checks the window,
// hands it to SDL, learns when it is resized (through SDL) or destroyed, and survives the X
// errors that drawing into a window that has just been destroyed brings.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/portable/hosts/sdl/sdl_host.h"

namespace portable::sdl {

class ForeignWindow {
public:
    ForeignWindow() = default;
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // Checks the target on the X display DISPLAY names, before SDL starts: it exists and has a
    // pixel format SDL can draw in. False with a one-line reason otherwise.
    bool check(const SdlWindowTarget& target, std::string& error);
    // After SDL's video started with its X11 driver: SDL's window over the checked X window, with
    // its destruction and resizes reported to SDL's event queue. Null with a reason on failure.
    SDL_Window* open(std::string& error);
    bool active() const { return window_ != nullptr; }

    // An event SDL delivered; a destroyed window marks it gone.
    void take(const SDL_Event& event);
    // The window was destroyed, or an X error named it (it went while being drawn in).
    bool gone() const;
    // After SDL let go of the window and before SDL ends: the X errors still on their way (SDL
    // cleaning up after a window that went) are taken here, not by the default handler that
    // would end the process with status 1. The window itself stays as it is.
    void close();

private:
    unsigned long xWindow_ = 0;
    SDL_Window* window_ = nullptr;
    void* display_ = nullptr;  // SDL's X display connection
};

}  // namespace portable::sdl
