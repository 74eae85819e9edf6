#include "platform/portable/hosts/sdl/sdl_foreign_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace portable::sdl {

namespace {

// Xlib reports errors to one process-wide handler with no context of the caller's, so what it
// needs lives here: the window watched, whether it went, and whether the host is closing. In
// someone else's window the host makes no window of its own, so a window or drawable that does
// not exist is always someone else's that went away (the watched one, or SDL asking about it or
// its parent while it goes). Once it went, SDL's cleaning up after it fails too (a drawing
// context made for the gone window never came to be, and freeing it is an error). All of these
// are taken here; any other error goes on to the handler that was there before (SDL's).
struct ErrorWatch {
    unsigned long window = 0;
    bool windowGone = false;
    bool closing = false;
    XErrorHandler previous = nullptr;
    bool installed = false;
} errorWatch;

int watchErrors(Display* display, XErrorEvent* event) {
    if (errorWatch.window != 0) {
        const bool noSuchWindow = event->error_code == BadWindow || event->error_code == BadDrawable;
        if (noSuchWindow && event->resourceid == errorWatch.window) errorWatch.windowGone = true;
        if (noSuchWindow || errorWatch.windowGone || errorWatch.closing) return 0;
    }
    return errorWatch.previous ? errorWatch.previous(display, event) : 0;
}

// Whatever error the checking requests bring, only that one occurred counts.
bool checkFailed = false;
int noteCheckError(Display*, XErrorEvent*) {
    checkFailed = true;
    return 0;
}

std::string hexId(unsigned long id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The display's name as people write it, for messages.
std::string displayNamed() {
    const char* name = SDL_getenv("DISPLAY");
    return name && *name ? std::string("'") + name + "'" : std::string("(DISPLAY not set)");
}

}  // namespace

bool ForeignWindow::check(const SdlWindowTarget& target, std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "cannot open X display " + displayNamed() + " to draw in its windows";
        return false;
    }
    const unsigned long id = target.kind == SdlWindowTarget::Kind::RootWindow ? DefaultRootWindow(display)
                                                                               : target.xWindow;
    checkFailed = false;
    XErrorHandler before = XSetErrorHandler(noteCheckError);
    XWindowAttributes attributes{};
    const Status read = XGetWindowAttributes(display, id, &attributes);
    XSync(display, False);
    XSetErrorHandler(before);
    XCloseDisplay(display);
    if (!read || checkFailed) {
        error = "no X window " + hexId(id) + " on display " + displayNamed();
        return false;
    }
    if (attributes.c_class != InputOutput) {
        error = "X window " + hexId(id) + " takes no drawing (an input-only window)";
        return false;
    }
    // SDL draws into 15-bit colour and more; a window of fewer bits per pixel has a palette.
    if (attributes.depth < 15) {
        error = "X window " + hexId(id) + " has " + std::to_string(attributes.depth) +
                " bits per pixel; the picture needs 15 or more";
        return false;
    }
    xWindow_ = id;
    return true;
}

SDL_Window* ForeignWindow::open(std::string& error) {
    // From here on an error about the window means it went; SDL's own handler keeps the rest.
    errorWatch.window = xWindow_;
    errorWatch.windowGone = false;
    if (!errorWatch.installed) {
        errorWatch.previous = XSetErrorHandler(watchErrors);
        errorWatch.installed = true;
    }
    window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(xWindow_)));
    if (!window_) {
        error = "cannot draw in X window " + hexId(xWindow_) + ": " + SDL_GetError();
        return nullptr;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
        error = "X window " + hexId(xWindow_) + " is not drawn through SDL's X11 driver";
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return nullptr;
    }
    Display* display = info.info.x11.display;
    display_ = display;
    // SDL takes no events of a window it did not make; its structure events tell it the new size
    // and, passed on as window-manager events, that the window was destroyed. Whatever this
    // connection selected on it already (SDL's interest in the root window) is kept.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, xWindow_, &attributes))
        XSelectInput(display, xWindow_, attributes.your_event_mask | StructureNotifyMask);
    XSync(display, False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (errorWatch.windowGone) {
        error = "X window " + hexId(xWindow_) + " went away while it was being opened";
        return nullptr;
    }
    return window_;
}

void ForeignWindow::take(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == xWindow_) errorWatch.windowGone = true;
}

bool ForeignWindow::gone() const { return window_ && errorWatch.windowGone; }

void ForeignWindow::close() {
    if (!display_) return;
    errorWatch.closing = true;
    XSync(static_cast<Display*>(display_), False);
    display_ = nullptr;
}

}  // namespace portable::sdl
