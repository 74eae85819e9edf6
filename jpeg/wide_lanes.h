// Whether this processor has 256-bit integer lanes (AVX2), for the kernels that have a form for
// them. The decoder asks once, at output set-up.
#pragma once

bool processorHasWideLanes();
