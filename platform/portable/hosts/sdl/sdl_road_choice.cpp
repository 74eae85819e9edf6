// Which road the SDL host takes: the setting, and whether the machine has a GPU renderer.
#include <cstring>
#include <string>

#if defined(TAVRELLE_HAVE_X11)
#include <X11/Xlib.h>
#endif

#include "platform/portable/hosts/sdl/sdl_frame_road.h"

namespace portable::sdl {

namespace {

// GL renderer names of Mesa's and others' CPU rasterisers: a renderer over them is no GPU.
constexpr const char* softwareGlNames[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"};

constexpr unsigned glRenderer = 0x1F01;  // GL_RENDERER
using GetString = const unsigned char* (*)(unsigned);

// Whether the X server can hand GL to a GPU at all: direct rendering (DRI2, DRI3) or a vendor's
// GLX of its own. Without them (Xvfb, for one) GL can only be a CPU rasteriser, and the GL
// library is not even loaded to find that out. True when it cannot be told (no X11 here).
bool xServerMayRenderOnAGpu() {
#if defined(TAVRELLE_HAVE_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return true;
    bool direct = false;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(display, extension, &opcode, &event, &error)) direct = true;
    }
    XCloseDisplay(display);
    return direct;
#else
    return true;
#endif
}

}  // namespace

RoadChoice roadFromEnvironment(std::string& error) {
    const char* value = SDL_getenv("TAVRELLE_PRESENT");
    if (!value || !*value) return RoadChoice::Automatic;
    if (std::strcmp(value, "software") == 0) return RoadChoice::Software;
    if (std::strcmp(value, "gpu") == 0) return RoadChoice::Gpu;
    error = std::string("TAVRELLE_PRESENT is '") + value + "', not software or gpu: choosing by the machine";
    return RoadChoice::Automatic;
}

bool gpuRendererAvailable() {
    if (!xServerMayRenderOnAGpu()) return false;
    // A hidden window of its own, so that the program's window keeps no trace of the probe.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!probe) return false;
    bool gpu = false;
    if (SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED)) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        const bool gl = info.name && std::strncmp(info.name, "opengl", 6) == 0;
        // Renderers that are not over GL (Direct3D, Metal) are the GPU's own.
        gpu = !gl;
        if (gl) {
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const char* name = getString ? reinterpret_cast<const char*>(getString(glRenderer)) : nullptr;
            gpu = name != nullptr;
            for (const char* software : softwareGlNames)
                if (name && std::strstr(name, software)) gpu = false;
        }
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(probe);
    return gpu;
}

}  // namespace portable::sdl
