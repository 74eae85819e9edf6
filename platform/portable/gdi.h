// Win32 GDI names of the portable layer: device contexts of surfaces and of the screen, device
// capabilities, text output and measuring in the default 8 x 16 font, GetPixel and SetPixel.
#pragma once

#include "types.h"
