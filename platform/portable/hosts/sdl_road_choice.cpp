// Which road the SDL host takes: the setting, and whether the machine has a GPU renderer.
#include <cstring>
#include <string>

#include "sdl_frame_road.h"

namespace portable::sdl {

namespace {

// GL renderer names of Mesa's and others' CPU rasterisers: a renderer over them is no GPU.
constexpr const char* softwareGlNames[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"};

constexpr unsigned glRenderer = 0x1F01;  // GL_RENDERER
using GetString = const unsigned char* (*)(unsigned);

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
