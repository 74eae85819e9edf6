// The real-window host over SDL2: starting SDL's video with the hidden window and its renderer,
// ending it, and the modal boxes.
#include "platform/portable/hosts/sdl/sdl_host_object.h"

#include <SDL_syswm.h>

#include <cstring>
#include <memory>

#include "platform/portable/hosts/sdl/sdl_boxes.h"
#include "platform/portable/hosts/sdl/sdl_scale.h"
#include "platform/portable/hosts/sdl/sdl_start_reasons.h"
#include "platform/portable/hosts/sdl/sdl_x_errors.h"
#include "platform/portable/hosts/sdl/sdl_x_probe.h"

namespace portable {
namespace sdl {

SdlHost::~SdlHost() {
    reportFrames();
    road_.reset();
    if (window_) SDL_DestroyWindow(window_);
    foreign_.close();
    SDL_Quit();
}

bool SdlHost::start(std::string& error) {
    // Where the window can go is decided before SDL looks, so that a missing display is one line
    // that says so, not SDL's probes of every driver it has.
    const DisplayEnvironment environment = currentDisplayEnvironment();
    const VideoDriverChoice choice = chooseVideoDriver(environment);
    if (!choice.error.empty()) {
        error = choice.error;
        return false;
    }
    const bool foreign = settings_.target.kind != SdlWindowTarget::Kind::OwnWindow;
    // An X server that answers but refuses the connection says why only on standard error: it is
    // asked first, so that its reason is the one line said, with nothing before it.
    if (foreign || choice.driver == "x11" || environment.requestedDriver == "x11") {
        const std::string refusal = xServerRefusal(environment.x11Display);
        if (!refusal.empty()) {
            error = xConnectionRefused(environment, refusal);
            return false;
        }
    }
    if (foreign) {
        // Someone else's window is an X window: SDL draws in it through its X11 driver.
        if (!foreign_.check(settings_.target, error)) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    } else if (!choice.driver.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.driver.c_str());
    }
    // The software road paints into the window system's own framebuffer, not through a renderer;
    // the gpu road scales as the layer's blits do, to the nearest pixel.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Closing the window is the program's decision (WM_CLOSE), not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A full-screen window that loses the focus stays up and goes on animating, at the slower
    // pace of an inactive window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The desktop's screen saver keeps its own rules while the player is a window: SDL would hold
    // it off from the start to the end of the run. Full screen holds it off (sdl_screen_saver.cpp).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = videoStartFailure(environment, choice, SDL_GetError());
        return false;
    }
    // Without a display server SDL falls back to drawing into memory; a player that nobody can
    // see is no use, so that counts as no display unless it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && environment.requestedDriver.empty()) {
        error = videoStartFailure(environment, choice, "no display server there accepts the connection");
        return false;
    }
    // Messages from here on name the display of the driver that started.
    DisplayEnvironment started = environment;
    started.requestedDriver = driver ? driver : "";
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        error = screenDepthProblem(started, static_cast<int>(SDL_BITSPERPIXEL(desktop.format)));
        if (!error.empty()) return false;
    }
    scale_ = desktopScale();
    if (foreign) {
        window_ = foreign_.open(error);
        if (!window_) return false;
        shown_ = true;  // someone else's window is shown already, and stays as it is
    } else {
        window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, settings_.startWidth * scale_,
                                   (settings_.startHeight + MenuBar::barHeight) * scale_, SDL_WINDOW_HIDDEN);
        if (!window_) {
            error = "cannot open a window on " + displayName(started) + ": " + SDL_GetError();
            return false;
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
            takePassingWindowErrors(info.info.x11.window);
    }
    if (!startRoad(error)) {
        error = "cannot draw on the screen of " + displayName(started) + ": " + (error.empty() ? SDL_GetError() : error);
        return false;
    }
    reportRoad();
    SDL_GetDesktopDisplayMode(0, &lastDesktop_);
    if (foreign) checkForeignWindow();  // its size now is where changes count from
    return true;
}

int SdlHost::messageBox(const std::string& text, const std::string& caption, UINT type) {
    return showMessageBox(shown_ ? window_ : nullptr, text, caption, type);
}

int SdlHost::runDialog(const DialogContent& content) { return showDialog(shown_ ? window_ : nullptr, content); }

}  // namespace sdl

SdlHostStart createSdlHost(const SdlHostSettings& settings) {
    SdlHostStart result;
    auto host = std::make_unique<sdl::SdlHost>(settings);
    if (!host->start(result.error)) return result;
    result.host = std::move(host);
    return result;
}

}  // namespace portable
