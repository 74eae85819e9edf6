#include "platform/portable/hosts/sdl/sdl_x_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#if defined(TAVRELLE_HAVE_X11)
#include <X11/Xlib.h>
#endif

namespace portable::sdl {

namespace {

// The text as one line: its line breaks become spaces, and trailing ones go.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string xServerRefusal(const std::string& display) {
#if defined(TAVRELLE_HAVE_X11)
    // The start runs on one thread, so standard error can be lent to a pipe for the connection.
    // Both ends do not block: a reason longer than the pipe holds is cut, never waited on.
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC | O_NONBLOCK) != 0) return {};
    std::fflush(stderr);
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || ::dup2(channel[1], STDERR_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        ::close(channel[0]);
        ::close(channel[1]);
        return {};
    }
    Display* connection = XOpenDisplay(display.c_str());
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(channel[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    if (connection) {
        XCloseDisplay(connection);
        return {};
    }
    return oneLine(said);
#else
    (void)display;
    return {};
#endif
}

}  // namespace portable::sdl
