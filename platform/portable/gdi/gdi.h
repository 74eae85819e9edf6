// Win32 GDI names of the portable layer: device contexts of surfaces and of the screen, device
// capabilities, text output and measuring in the default 8 x 16 font, GetPixel and SetPixel.
//
// A surface's device context (IDirectDrawSurface7::GetDC) draws into the surface's memory in the
// surface's own pixel format; 8-bit surfaces map colours to the nearest entry of the fixed
// palette. The screen's context (GetDC of any window, or of none) measures text and reports the
// current display mode; it has no pixels of its own to draw on.
#pragma once

#include "platform/portable/types.h"

#define CLR_INVALID 0xFFFFFFFF

// GetDeviceCaps indexes
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// SetBkMode
#define TRANSPARENT 1
#define OPAQUE 2

// GetStockObject: every font name gives the one built-in 8 x 16 font
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);

int WINAPI GetDeviceCaps(HDC dc, int index);

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);    // previous colour, CLR_INVALID on failure
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);  // previous colour, CLR_INVALID on failure
int WINAPI SetBkMode(HDC dc, int mode);                // previous mode, 0 on failure
HGDIOBJ WINAPI GetStockObject(int index);
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);  // previous object, null on failure
BOOL WINAPI DeleteObject(HGDIOBJ object);

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);

COLORREF WINAPI GetPixel(HDC dc, int x, int y);                  // CLR_INVALID outside the surface
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);  // the colour set, or -1
