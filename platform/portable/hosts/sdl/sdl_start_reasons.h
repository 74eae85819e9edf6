// The SDL host's decisions at start that need no SDL: which video driver to ask for, given the
// environment, and the one line that says why no window can be shown. Each line fits its case
// (nothing to connect to, a server that does not answer or refuses the connection, a screen the
// window cannot be drawn on), so that a person knows what to change.
#pragma once

#include <string>

namespace portable::sdl {

// What the environment names as a display; an empty text stands for a variable that is unset.
struct DisplayEnvironment {
    std::string requestedDriver;  // SDL_VIDEODRIVER
    std::string x11Display;       // DISPLAY
    std::string waylandDisplay;   // WAYLAND_DISPLAY
    std::string runtimeDir;       // XDG_RUNTIME_DIR, where a Wayland display's socket lives
};

// The environment of this process.
DisplayEnvironment currentDisplayEnvironment();

struct VideoDriverChoice {
    // The driver to ask SDL for: "x11" when only an X display is named, so that SDL tries no other
    // (a Wayland probe without a compositor prints warnings of its own); empty for SDL's own choice
    // among what is named, or for the driver SDL_VIDEODRIVER requests.
    std::string driver;
    std::string error;  // set when nothing can be connected to
};

VideoDriverChoice chooseVideoDriver(const DisplayEnvironment& env);

// Why SDL's video did not start with `choice`; `sdlError` is SDL's own text.
std::string videoStartFailure(const DisplayEnvironment& env, const VideoDriverChoice& choice,
                              const std::string& sdlError);

// Why the X server of the environment's DISPLAY, which answered, would not take the connection;
// `serverReason` is the server's own text.
std::string xConnectionRefused(const DisplayEnvironment& env, const std::string& serverReason);

// Empty when the window can be drawn on a screen of `bitsPerPixel` (0: a pixel format SDL does not
// know); otherwise why not.
std::string screenDepthProblem(const DisplayEnvironment& env, int bitsPerPixel);

// The display a message is about, for the driver the environment requests (or, with none, the
// displays it names): "display ':0'", "Wayland display 'wayland-0'", both, or "the display".
std::string displayName(const DisplayEnvironment& env);

}  // namespace portable::sdl
