// How the SDL host puts frames on the screen. Two roads:
//   software  each presented frame's steps are painted straight into the window's framebuffer
//             (SDL's window surface): the stretch or the centring, the captions and the
//             conversion to the window's pixel format in one pass, no frame-sized copy first;
//   gpu       the sources of the steps (the 720 x 540 work surface, the captions) are uploaded as
//             textures and the renderer stretches, centres on black, keys and flips them.
// The gpu road is taken where SDL offers a hardware-accelerated renderer that is not a software
// GL; TAVRELLE_PRESENT=software or TAVRELLE_PRESENT=gpu forces one.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/portable/hosts/frame_steps.h"
#include "platform/portable/hosts/sdl/sdl_menu.h"

namespace portable::sdl {

// What the window shows around and over the frame, in window pixels.
struct WindowLook {
    bool fullScreen = false;
    RECT framePlace{0, 0, 0, 0};    // where the display's whole area lands
    RECT frameVisible{0, 0, 0, 0};  // where the frame may show (the client area; the whole window in full screen)
    std::uint8_t background = 0;    // grey level wherever no frame lies
    int scale = 1;                  // window pixels per program pixel (the menu's)
    // The menu bar and its open popup, drawn at scale 1 in 0x00RRGGBB; null for none.
    const std::uint32_t* menuPixels = nullptr;
    int menuWidth = 0, menuHeight = 0;
    MenuRect bar;    // program pixels, in the menu's pixels and in the window alike
    MenuRect popup;  // empty when no popup is open
    unsigned menuVersion = 0;  // changes whenever the menu pixels do
};

class FrameRoad {
public:
    virtual ~FrameRoad() = default;
    virtual const char* name() const = 0;
    // Shows the part `area` of the presented display.
    virtual void showFrame(const ComposedFrame& frame, const RECT& area, const WindowLook& look) = 0;
    // Shows again what the window holds, with the look now (exposure, a new size, the menu).
    virtual void refresh(const WindowLook& look) = 0;
    // The frame shown no longer belongs in the window (the display went back to the desktop).
    virtual void forgetFrame() = 0;
};

enum class RoadChoice : std::uint8_t { Automatic, Software, Gpu };

// TAVRELLE_PRESENT: "software", "gpu", or anything else (unset) for the automatic choice; an
// unknown value is reported in `error` and chooses automatically.
RoadChoice roadFromEnvironment(std::string& error);
// Whether a renderer SDL offers here draws with a GPU (a software GL counts as none).
bool gpuRendererAvailable();

std::unique_ptr<FrameRoad> makeSoftwareRoad(SDL_Window* window);
// Null (with SDL's reason in `error`) when no accelerated renderer can be made for the window.
std::unique_ptr<FrameRoad> makeGpuRoad(SDL_Window* window, std::string& error);

}  // namespace portable::sdl
