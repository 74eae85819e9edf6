// SDL key codes turned into the Win32 virtual-key codes the program's window procedure and
// accelerator table expect.
#pragma once

#include <SDL.h>

namespace portable::sdl {

// The virtual-key code of `key`; 0 for a key that has none.
int virtualKeyFor(SDL_Keycode key);

}  // namespace portable::sdl
