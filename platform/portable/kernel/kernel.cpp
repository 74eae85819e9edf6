/*
 * Forwards the Win32 timing calls to whichever host is current at each call.
 */
#include "platform/portable/kernel/kernel.h"

#include "platform/portable/hosts/host.h"

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = portable::host().counterFrequency();
    // A zero frequency counts as failure, so callers that check the result avoid dividing by it.
    return frequency->QuadPart != 0 ? TRUE : FALSE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = portable::host().counterTicks();
    return TRUE;
}

DWORD WINAPI timeGetTime() { return portable::host().milliseconds(); }

void WINAPI Sleep(DWORD milliseconds) { portable::host().sleep(milliseconds); }
