// Menus: the tree LoadMenuA builds, which a window carries as its menu bar.
#pragma once

#include "platform/portable/user/window_layer.h"

namespace portable::user {

// The menu and its submenus, gone from the layer.
void destroyMenuTree(HMENU menu);

}  // namespace portable::user
