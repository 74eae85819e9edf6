// Host events become window messages (keys, mouse, the window events of the host).
#pragma once

#include "platform/portable/user/window_layer.h"

namespace portable::user {

void handleHostEvent(const HostEvent& event);

}  // namespace portable::user
