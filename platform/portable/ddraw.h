// DirectDraw 7 names of the portable layer: DirectDrawCreateEx, IDirectDraw7,
// IDirectDrawSurface7, IDirectDrawClipper, their structures, flags and result codes.
#pragma once

#include "types.h"
