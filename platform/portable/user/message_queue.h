// The message queue: posting (with the keyboard state a message carries) and sending, and the
// cursor position every message records.
#pragma once

#include "platform/portable/user/window_layer.h"

namespace portable::user {

// Windows refuses posts beyond this many waiting messages; so do we.
inline constexpr std::size_t queueLimit = 10000;

// `keys`: the keyboard state the message carries (the live state when null).
bool postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool atFront,
                 const KeyTable* keys = nullptr);
void dropMessagesFor(HWND window);
POINT cursorNow();

}  // namespace portable::user
