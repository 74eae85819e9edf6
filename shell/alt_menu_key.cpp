#include "shell/alt_menu_key.h"

AltMenuKey altMenuKey;

namespace {
// Bit 30 of a key message's data: the key was already down (an auto-repeat).
constexpr LPARAM previousStateBit = LPARAM{1} << 30;
}  // namespace

void AltMenuKey::keyDown(bool systemKey, WPARAM virtualKey, LPARAM keyData) {
    const bool repeat = (keyData & previousStateBit) != 0;
    if (virtualKey == VK_MENU && repeat) return;
    // With Ctrl held Alt arrives as a plain key-down (Ctrl+Alt, AltGr): no menu for that.
    alone_ = virtualKey == VK_MENU && systemKey;
}

bool AltMenuKey::release() {
    const bool opens = alone_;
    alone_ = false;
    return opens;
}
