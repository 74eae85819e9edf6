// The mouse cursor's position in screen pixels, from the installed host.
#pragma once

#include "platform/portable/types.h"

BOOL WINAPI GetCursorPos(LPPOINT point);
BOOL WINAPI SetCursorPos(int x, int y);
