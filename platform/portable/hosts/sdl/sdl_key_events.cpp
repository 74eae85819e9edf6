// The SDL host's keys: presses and releases in Win32 terms, and the keys that operate the menu
// while it has the keyboard.
#include "platform/portable/hosts/sdl/sdl_host_object.h"

#include "platform/portable/hosts/sdl/sdl_keys.h"

namespace portable::sdl {

void SdlHost::translateKey(const SDL_KeyboardEvent& e) {
    const bool down = e.type == SDL_KEYDOWN;
    const int virtualKey = virtualKeyFor(e.keysym.sym, e.keysym.scancode);
    if (virtualKey == 0) return;
    // Held keys repeat no commands: each press is one key-down and one key-up.
    if (down && e.repeat) return;
    const SDL_Scancode code = e.keysym.scancode;
    if (!down && swallowedKeys_.test(code)) {
        swallowedKeys_.reset(code);
        return;
    }
    if (down && menuKey(e, virtualKey)) {
        swallowedKeys_.set(code);
        return;
    }
    HostEvent key;
    key.kind = down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
    key.virtualKey = virtualKey;
    key.alt = (e.keysym.mod & KMOD_ALT) != 0;
    key.shift = (e.keysym.mod & KMOD_SHIFT) != 0;
    key.control = (e.keysym.mod & KMOD_CTRL) != 0;
    pending_.push_back(key);
}

// Keys that operate the menu: Alt with a title's mnemonic opens its popup; while a popup is
// open the arrows move, Enter chooses, Esc or Alt closes, an item's mnemonic chooses it.
bool SdlHost::menuKey(const SDL_KeyboardEvent& e, int virtualKey) {
    if (!menuShown()) return false;
    if (!menu_.isOpen()) {
        if (!(e.keysym.mod & KMOD_ALT) || (e.keysym.mod & (KMOD_CTRL | KMOD_SHIFT))) return false;
        const int popup = menu_.popupWithMnemonic(static_cast<char>(virtualKey));
        if (popup < 0) return false;
        menu_.open(popup);
        menu_.moveHighlight(1);
        redraw();
        return true;
    }
    switch (virtualKey) {
        case 0x1B:  // Esc
        case 0x12:  // Alt
            menu_.close();
            break;
        case 0x26: menu_.moveHighlight(-1); break;  // Up
        case 0x28: menu_.moveHighlight(1); break;   // Down
        case 0x0D:                                  // Enter
            chooseFromMenu(menu_.highlightedCommand());
            return true;
        default: {
            const int line = menu_.lineWithMnemonic(static_cast<char>(virtualKey));
            if (line >= 0) {
                chooseFromMenu(menu_.commandAt(line));
                return true;
            }
            break;
        }
    }
    redraw();
    return true;
}

}  // namespace portable::sdl
