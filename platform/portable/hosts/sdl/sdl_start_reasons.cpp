#include "platform/portable/hosts/sdl/sdl_start_reasons.h"

#include <cstdlib>

namespace portable::sdl {

namespace {

// The software renderer draws on true-colour screens only; 15 bits is the least of them.
constexpr int leastScreenBits = 15;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The driver SDL is asked for: the requested one, else the choice.
std::string effectiveDriver(const DisplayEnvironment& env, const VideoDriverChoice& choice) {
    return env.requestedDriver.empty() ? choice.driver : env.requestedDriver;
}

}  // namespace

DisplayEnvironment currentDisplayEnvironment() {
    return DisplayEnvironment{variable("SDL_VIDEODRIVER"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"),
                              variable("XDG_RUNTIME_DIR")};
}

VideoDriverChoice chooseVideoDriver(const DisplayEnvironment& env) {
    if (env.requestedDriver == "x11" && env.x11Display.empty()) return {"", "no display: DISPLAY is not set"};
    if (!env.requestedDriver.empty()) return {};
    // A Wayland display named by a bare name is a socket in the runtime directory; without that
    // directory it cannot be reached (and the attempt prints a warning of its own).
    const bool wayland =
        !env.waylandDisplay.empty() && (env.waylandDisplay.front() == '/' || !env.runtimeDir.empty());
    if (wayland) return {};
    if (!env.x11Display.empty()) return {"x11", ""};
    if (!env.waylandDisplay.empty())
        return {"",
                "no display: WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR, where its socket lives, is not, "
                "and DISPLAY is not set"};
    return {"", "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it from a desktop session)"};
}

std::string videoStartFailure(const DisplayEnvironment& env, const VideoDriverChoice& choice,
                              const std::string& sdlError) {
    const std::string driver = effectiveDriver(env, choice);
    DisplayEnvironment asked = env;
    asked.requestedDriver = driver;
    const std::string display = "cannot open " + displayName(asked);
    // SDL's text for these two ("x11 not available") says less than the case does.
    if (driver == "x11") return display + ": no X server there accepts the connection";
    if (driver == "wayland") return display + ": no compositor there accepts the connection";
    if (driver.empty()) return display + ": " + sdlError;
    return "cannot start the video driver '" + driver + "' that SDL_VIDEODRIVER names: " + sdlError;
}

std::string xConnectionRefused(const DisplayEnvironment& env, const std::string& serverReason) {
    DisplayEnvironment asked = env;
    asked.requestedDriver = "x11";
    return "cannot open " + displayName(asked) + ": the X server there refuses the connection: " + serverReason;
}

std::string screenDepthProblem(const DisplayEnvironment& env, int bitsPerPixel) {
    if (bitsPerPixel >= leastScreenBits) return {};
    const std::string screen = "the screen of " + displayName(env);
    // SDL knows no pixel format for a palette screen's visual; its depth is not to be had from it.
    if (bitsPerPixel <= 0)
        return screen +
               " has a pixel format SDL cannot draw on (such as 8-bit colour); the player needs 15 bits " +
               "per pixel or more";
    return screen + " has " + std::to_string(bitsPerPixel) + " bits per pixel; the player needs 15 or more";
}

std::string displayName(const DisplayEnvironment& env) {
    const std::string x11 = "display '" + env.x11Display + "'";
    const std::string wayland = "Wayland display '" + env.waylandDisplay + "'";
    if (env.requestedDriver == "x11") return x11;
    if (env.requestedDriver == "wayland") return env.waylandDisplay.empty() ? "the Wayland display" : wayland;
    if (!env.requestedDriver.empty()) return "the display";
    if (env.waylandDisplay.empty()) return x11;
    if (env.x11Display.empty()) return wayland;
    return x11 + " or " + wayland;
}

}  // namespace portable::sdl
