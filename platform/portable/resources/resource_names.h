// The id a resource name stands for, as every resource look-up reads it: the resource functions
// and the window layer's menus, accelerators, dialogs and icons.
#pragma once

#include "platform/portable/types.h"

namespace portable {

// An integer id travels in the low 16 bits of the pointer (MAKEINTRESOURCEA); "#112" spells the
// same id as text. False for a null name and for any other text: resources here have ids only.
bool resourceId(LPCSTR name, UINT& id);

}  // namespace portable
