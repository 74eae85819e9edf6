/*
 * Passes cursor calls to the installed host and turns its answers into BOOL values.
 */
#include "platform/portable/user/cursor.h"

#include "platform/portable/hosts/host.h"

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    return portable::host().cursorPos(*point) ? TRUE : FALSE;
}

BOOL WINAPI SetCursorPos(int x, int y) { return portable::host().setCursorPos(x, y) ? TRUE : FALSE; }
