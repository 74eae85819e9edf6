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
#  include "portable/kernel/kernel.h"
#  include "portable/user/cursor.h"
#  include "portable/user/user.h"
#  include "portable/gdi/gdi.h"
#  include "portable/ddraw/ddraw.h"
#  include "portable/opener/shell_execute.h"
#  include "portable/resources/resources.h"
#endif
