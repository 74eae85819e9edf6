/*
 * Asks the compiler's processor check on x86-64 GNU-style builds; elsewhere answers false.
 */
#include "jpeg/wide_lanes.h"

bool processorHasWideLanes() {
#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}
