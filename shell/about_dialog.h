// The About dialog and the maker's web page.
#pragma once

#include "platform/win32.h"

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens `address` with the shell's "open" verb; true when the shell reports success.
bool openWebLink(const char* address);
