// The active window and the keyboard focus: activating and deactivating with their WM_ACTIVATE
// messages, and which windows may become active.
#pragma once

#include "platform/portable/user/window_layer.h"

namespace portable::user {

void activate(HWND window, WORD how);  // null: deactivate the active window
bool activatable(const Window& window);

}  // namespace portable::user
