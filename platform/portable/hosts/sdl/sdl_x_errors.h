// X errors about windows that are not the player's own. Between a question SDL asks about a
// window the window manager owns (the frame it puts around the player's window, the parent SDL
// looks up to place it) and the server's answer, the window manager may destroy that window, as
// it does around a change to or from full screen. Xlib's default handler ends the process on any
// error, so that race would end the player. An error that a window or drawable does not exist is
// taken here when it names a window other than the player's; every other error goes on to the
// handler that was there before (SDL's, which ends in Xlib's).
#pragma once

namespace portable::sdl {

// Whether an error of this code about this resource is such a race: "no such window" or "no such
// drawable" about anything but `ownWindow`.
bool isPassingWindowError(int errorCode, unsigned long resource, unsigned long ownWindow);

// Puts the handler in front of the process's X error handler (once; a later call only names the
// window) for the player's window `ownWindow`.
void takePassingWindowErrors(unsigned long ownWindow);

}  // namespace portable::sdl
