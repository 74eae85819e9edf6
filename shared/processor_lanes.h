// 256-bit integer and double lanes (AVX2) for the decoder's and the scene's kernels that have a
// form for them: whether this build holds those kernels (TAVRELLE_WIDE_LANES) and whether this
// processor runs them (processorHasWideLanes). The kernels are built where the compiler can
// target single functions at the lanes, and not for Windows: its compiler does not keep the
// stack aligned for 256-bit spills, so a spilled lane register would fault. Everything else runs
// the 128-bit or plain forms, which give the same pixels.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define TAVRELLE_WIDE_LANES 1
#endif

// Whether this processor has the lanes; asked once per process. False where the build has no
// kernels for them.
inline bool processorHasWideLanes() {
#if defined(TAVRELLE_WIDE_LANES)
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
#else
    return false;
#endif
}
