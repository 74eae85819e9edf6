// SDL key codes turned into the Win32 virtual-key codes the program's window procedure and
// accelerator table expect.
#pragma once

#include <SDL.h>

namespace portable::sdl {

// The virtual-key code of a key that types `key` at `position`: the typed key when it is a Latin
// letter, a digit or a key with a code of its own (Enter, F1, the punctuation of a US layout), so
// that an AZERTY keyboard's M is M wherever it sits; otherwise the code of the key's position on
// a US keyboard, so that a layout without Latin letters (Russian, Greek) gives the letter of the
// place, as Windows does. 0 for a key that has neither.
int virtualKeyFor(SDL_Keycode key, SDL_Scancode position);

}  // namespace portable::sdl
