/*
 * Defines the shared call table, whose two pointers start out null.
 */
#include "shared/shell_calls.h"

ShellCalls shellCalls;
