// Win32 USER names of the portable layer: window classes and windows, messages and the message
// loop, accelerators, menus, modal dialogs, message boxes, window styles and geometry, system
// metrics, wvsprintfA and lstrcatA.
#pragma once

#include "types.h"
