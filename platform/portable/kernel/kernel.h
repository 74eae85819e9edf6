// Kernel and multimedia-timer services of the portable layer: the performance counter, the
// millisecond timer and Sleep, all served by the installed host's clock.
#pragma once

#include "platform/portable/types.h"

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
DWORD WINAPI timeGetTime();
void WINAPI Sleep(DWORD milliseconds);
