// The main window: its class "Tavrelle", its creation at a given client size, and its procedure.
#pragma once

#include "platform/win32.h"

inline constexpr const char* windowClassName = "Tavrelle";

// Registers the class, loads the accelerators and creates and shows the window with a client area
// of width x height. 0, or E_FAIL when the class, the accelerator table or the window cannot be
// had.
HRESULT createMainWindow(HINSTANCE instance, int showCommand, int width, int height, HWND* window,
                         HACCEL* accelerators);

// Registers the class and creates the window as a visible child covering the client area of
// `parent`, another program's window (a screen saver's preview pane). No menu, no accelerators.
HRESULT createPreviewWindow(HINSTANCE instance, HWND parent, HWND* window);

// Outer window size for a client area of width x height with frame, caption and menu.
SIZE framedWindowSize(int width, int height);

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
