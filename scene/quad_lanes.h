// The scene's kernels on 256-bit lanes (AVX2): built where the compiler can target single
// functions at them, and run only where the processor has them.
#pragma once

// Not in the Windows build: its compiler does not keep the stack aligned for 256-bit spills.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define TAVRELLE_QUAD_LANES 1
#endif

namespace instance_layout {

// Whether this processor has the 256-bit lanes; asked once. False where they are not built.
bool processorHasQuadLanes();

}  // namespace instance_layout
