// DisplayDevice: the DirectDraw 7 object with the two surfaces frames are presented through.
// Full screen: a primary with one attached back buffer that is flipped. Windowed: a primary
// clipped to the window and an off-screen back surface of the client size blitted into it.
#pragma once

#include "platform/win32.h"

class OffscreenSurface;

class DisplayDevice final {
public:
    IDirectDraw7* ddraw = nullptr;           // owned
    IDirectDrawSurface7* primary = nullptr;  // owned
    IDirectDrawSurface7* back = nullptr;     // owned (full screen: an extra reference of its own)
    HWND window = nullptr;                   // the window the device was created for
    RECT screenRect{0, 0, 0, 0};             // windowed: client area on the screen; full screen: the mode
    int windowed = 0;
    SIZE backSize{0, 0};                     // of the back surface, read once it exists; blits clip to it

    DisplayDevice() = default;
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;
    ~DisplayDevice() { releaseAll(); }

    // Releases back, then primary, then returns the cooperative level to normal and releases the
    // DirectDraw object. Every released pointer becomes null.
    virtual void releaseAll();

    // Creation: every failing step reports E_FAIL; what was acquired stays until releaseAll.
    HRESULT createFullScreen(HWND forWindow, int width, int height, int depth);
    HRESULT createFullScreenDesktop(HWND forWindow);
    HRESULT createWindowed(HWND forWindow, int width, int height);
    // Windowed presentation into the window's client area at the size it has, leaving the
    // window's style, size and place as they are (another program's window holds it).
    HRESULT createInWindow(HWND forWindow, int width, int height);
    void updateScreenRect();

    // A new off-screen surface of the given size; capabilities are ORed with DDSCAPS_OFFSCREENPLAIN.
    HRESULT createSurface(int width, int height, DWORD capabilities, OffscreenSurface** result);
    // A new off-screen surface exactly as large as `text` in `font`, with the text drawn at (0, 0).
    HRESULT createTextSurface(const char* text, HFONT font, COLORREF background, COLORREF foreground,
                              OffscreenSurface** result);

    // Moving pixels onto the back surface, and presenting it. blitAt places the part of the source
    // that falls on the back surface (all of it when it fits; nothing, with status 0, when none does).
    HRESULT blitAt(int x, int y, const OffscreenSurface* source);
    HRESULT blitStretched(const OffscreenSurface* source);
    HRESULT fillBack(DWORD nativeColour);
    HRESULT present();

private:
    // Creates a surface from `wanted` into a new OffscreenSurface and reads back its description.
    HRESULT createFromDescription(DDSURFACEDESC2& wanted, OffscreenSurface** result);
    HRESULT createFullScreenChain(HWND forWindow, DWORD cooperation, bool keepDesktopMode, int width,
                                  int height, int depth);
    // backSize from the back surface's description (0 x 0 when it cannot be read: blits are then
    // not clipped).
    void readBackSize();
    // The windowed primary, its clipper and a back surface of width x height, after giving the
    // window its framed style and a client area of that size when fitWindow is set.
    HRESULT createWindowedChain(HWND forWindow, int width, int height, bool fitWindow);
};
