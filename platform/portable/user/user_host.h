// What hosts and the rest of the portable layer may ask of the window layer beyond Win32's own
// names: the main window, its menu as a list a host can draw, the choice of a menu item, the
// full-screen flag that the display layer sets, and a reset for tests.
//
// The main window is the first top-level window created that still exists; host events that
// belong to "the window" (minimise, restore, close, activation, moves, mouse input) go to it,
// keys go to the active window, and HostWindowState describes it.
//
// Host events as the window layer turns them into messages (inside PeekMessageA, GetMessageA
// and WaitMessage):
//   KeyDown / KeyUp     posted WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while Alt
//                       is held without Ctrl (and for F10); dropped when no window is active
//   MouseDown / Up      posted WM_xBUTTONDOWN / UP in client coordinates (a click activates the
//                       window first, WA_CLICKACTIVE); dropped while it is hidden or minimised
//   MouseMove           posted WM_MOUSEMOVE, coalesced with a move still waiting
//   Minimise / Restore  WM_SYSCOMMAND SC_MINIMIZE / SC_RESTORE sent to the window
//   Close               WM_SYSCOMMAND SC_CLOSE sent to the window
//   Activate / Deactivate  WM_ACTIVATE WA_ACTIVE / WA_INACTIVE
//   WindowMoved         the window's outer corner moves there; WM_MOVE with the client origin
//   Quit                WM_CLOSE posted to the window, or WM_QUIT when there is none
#pragma once

#include <string>
#include <vector>

#include "platform/portable/types.h"

namespace portable {

// One entry of a menu, as a host lists it to draw a menu bar.
struct MenuEntry {
    enum class Kind : BYTE { Item, Separator, Popup };
    Kind kind = Kind::Item;
    UINT id = 0;                 // command id of an item (0 for separators and popups)
    std::string text;            // as the resource wrote it: "&File", "E&xit\tAlt+X"
    std::vector<MenuEntry> children;  // the items of a popup
};

// The entries of a menu in order; empty for a null or destroyed menu.
std::vector<MenuEntry> menuItems(HMENU menu);

// The user chose the item `id` of the window's menu: posts WM_COMMAND (low word the id, high word
// 0, lParam 0) to the window. False when the window does not exist or its menu has no such item.
bool chooseMenuItem(HWND window, UINT id);

// The main window, or null while there is none.
HWND mainWindow();

// The display layer tells the window layer that `window` took (true) or gave back (false) an
// exclusive full-screen display; the host hears it through HostWindowState::fullScreen.
void setWindowFullScreen(HWND window, bool fullScreen);

// Destroys every window (without sending messages), class, menu and accelerator table, empties
// the queue and clears the quit flag and the key state: a fresh window layer for the next test.
void resetWindowLayer();

}  // namespace portable
