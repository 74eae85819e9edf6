#include "platform/portable/hosts/sdl/sdl_scale.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#if defined(TAVRELLE_HAVE_X11)
#include <X11/Xlib.h>
#endif

namespace portable::sdl {

namespace {

constexpr double baseDpi = 96.0;  // the density a scale factor of 1 stands for
constexpr int largestScale = 8;

}  // namespace

int scaleFromResources(const char* resources) {
    if (!resources) return 1;
    constexpr const char* name = "Xft.dpi:";
    const std::size_t nameLength = std::strlen(name);
    // Lines "name:<blanks>value"; the last one for the name counts, as in the resource database.
    int scale = 1;
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        if (static_cast<std::size_t>(end - line) > nameLength && std::strncmp(line, name, nameLength) == 0) {
            char* parsedEnd = nullptr;
            const double dpi = std::strtod(line + nameLength, &parsedEnd);
            if (parsedEnd != line + nameLength && dpi > 0) {
                const int factor = static_cast<int>(dpi / baseDpi);
                scale = factor < 1 ? 1 : factor > largestScale ? largestScale : factor;
            }
        }
        line = *end ? end + 1 : end;
    }
    return scale;
}

int desktopScale() {
#if defined(TAVRELLE_HAVE_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return 1;
    // A connection of its own: SDL's is reached only through a window.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const int scale = scaleFromResources(XResourceManagerString(display));
    XCloseDisplay(display);
    return scale;
#else
    return 1;
#endif
}

}  // namespace portable::sdl
