// Win32 shell names of the portable layer: ShellExecuteA.
#pragma once

#include "types.h"
