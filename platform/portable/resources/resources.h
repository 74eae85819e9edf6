// Resource look-up of the portable layer: FindResourceA, LoadResource, LockResource,
// SizeofResource over the table of embedded resources that the build generates.
#pragma once

#include "platform/portable/types.h"

// Finds a data resource of `type` (a type name compared exactly, e.g. "JPGDATA") and `name` (an
// integer id made with MAKEINTRESOURCEA, or a decimal "#112"). The module handle must be null:
// the program itself. Null when not found.
HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's data handle: the same record, since the table's bytes are always in memory.
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
// The first byte of the resource's read-only data.
LPVOID WINAPI LockResource(HGLOBAL data);
// The resource's size in bytes; 0 for a null handle.
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
// Nothing to free: the data belongs to the program's image. Returns FALSE, as for success.
BOOL WINAPI FreeResource(HGLOBAL data);
