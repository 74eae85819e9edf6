// Modal message boxes and dialogs shown as SDL message boxes over the window.
#pragma once

#include <string>
#include <vector>

#include <SDL.h>

#include "platform/portable/hosts/host.h"

namespace portable::sdl {

// The buttons a MessageBoxA type asks for (MB_OK, MB_OKCANCEL, ... in its low four bits), with
// their result ids (IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7). The
// default button is the first unless MB_DEFBUTTON2/3 choose another.
std::vector<DialogButton> messageBoxButtons(UINT type);

// What a box answers when it is closed without a button (its close box or Esc): IDCANCEL when
// the box has a cancel button or is a dialog, the only button of a one-button box.
int closedBoxAnswer(const std::vector<DialogButton>& buttons, bool isDialog);

// Shows the box, blocking until a button is chosen; returns that button's id.
int showMessageBox(SDL_Window* parent, const std::string& text, const std::string& caption, UINT type);
int showDialog(SDL_Window* parent, const DialogContent& content);

}  // namespace portable::sdl
