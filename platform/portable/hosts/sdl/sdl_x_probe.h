// Asking an X server whether it takes a connection before SDL does. An X server that answers but
// refuses the client (no authorisation, a wrong cookie) gives its reason only as text that the
// connection library writes straight to standard error; SDL then reports no more than that the
// driver is not available. The probe holds that text back and hands it over, so that the one line
// the player says names the server's reason.
#pragma once

#include <string>

namespace portable::sdl {

// The server's own words when the X server of `display` refused the connection, on one line;
// empty when it took the connection, or when nothing answered there (which SDL's start reports).
std::string xServerRefusal(const std::string& display);

}  // namespace portable::sdl
