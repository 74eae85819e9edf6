// The one header the program includes for the platform's names: Win32 USER, GDI, shell, kernel,
// the multimedia timer and DirectDraw 7. On Windows these are the system's own; everywhere else
// they come from our portable layer, which provides the same names, argument lists, structure
// fields and status values.
#pragma once

#if defined(_WIN32)
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  include <mmsystem.h>
#  include <shellapi.h>
#  include <ddraw.h>
#else
#  include "portable/types.h"
#  include "portable/kernel.h"
#  include "portable/cursor.h"
#  include "portable/user.h"
#  include "portable/gdi.h"
#  include "portable/ddraw.h"
#  include "portable/shell.h"
#  include "portable/resources.h"
#endif
