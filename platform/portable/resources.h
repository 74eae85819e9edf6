// Resource look-up of the portable layer: FindResourceA, LoadResource, LockResource,
// SizeofResource over the table of embedded resources that the build generates.
#pragma once

#include "types.h"
