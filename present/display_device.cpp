// DisplayDevice: creation in its three ways, teardown, the screen rectangle and off-screen surfaces.
#include "present/display_device.h"

#include <cstring>
#include <new>

#include "present/offscreen_surface.h"
#include "present/surface_description.h"

// Runs from the destructor and at the start of both creation chains, so it also meets a device
// that is empty or only half built. The null tests cover that, and a second call finds nothing
// left to release.
void DisplayDevice::releaseAll() {
    if (back) back->Release();
    back = nullptr;
    if (primary) primary->Release();
    primary = nullptr;
    backSize = SIZE{0, 0};
    if (ddraw) {
        ddraw->SetCooperativeLevel(window, DDSCL_NORMAL);
        ddraw->Release();
    }
    ddraw = nullptr;
}

// Both full-screen ways end here. With keepDesktopMode set, width, height and depth are ignored.
// The members window, windowed and screenRect are written only after everything else has
// succeeded.
HRESULT DisplayDevice::createFullScreenChain(HWND forWindow, DWORD cooperation, bool keepDesktopMode,
                                             int width, int height, int depth) {
    // Must precede the creation calls, which overwrite the pointers: an object still held there
    // would never be released.
    releaseAll();
    if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&ddraw), IID_IDirectDraw7, nullptr)))
        return E_FAIL;
    // The exclusive level has to be in force before the display mode is set and before a flipping
    // primary is created.
    if (FAILED(ddraw->SetCooperativeLevel(forWindow, cooperation))) return E_FAIL;
    if (keepDesktopMode) {
        // Set the mode the desktop already has, so that the exclusive display keeps it.
        DDSURFACEDESC2 mode = emptySurfaceDescription();
        if (FAILED(ddraw->GetDisplayMode(&mode))) return E_FAIL;
        if (FAILED(ddraw->SetDisplayMode(mode.dwWidth, mode.dwHeight, mode.ddpfPixelFormat.dwRGBBitCount,
                                         mode.dwRefreshRate, 0)))
            return E_FAIL;
    } else if (FAILED(ddraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                            static_cast<DWORD>(depth), 0, 0))) {
        return E_FAIL;
    }

    DDSURFACEDESC2 chain = emptySurfaceDescription();
    // DirectDraw reads only the fields flagged here. No size is given, because a primary surface
    // takes the size of the display mode.
    chain.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    chain.dwBackBufferCount = 1;
    // A complex flipping surface brings its back buffer with it, so that one is fetched from the
    // primary below instead of being created.
    chain.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    if (FAILED(ddraw->CreateSurface(&chain, &primary, nullptr))) return E_FAIL;

    DDSCAPS2 backCaps;
    std::memset(&backCaps, 0, sizeof(backCaps));
    backCaps.dwCaps = DDSCAPS_BACKBUFFER;
    if (FAILED(primary->GetAttachedSurface(&backCaps, &back))) return E_FAIL;
    back->AddRef();  // the device holds the back buffer with a reference of its own
    readBackSize();

    window = forWindow;
    windowed = 0;
    updateScreenRect();
    return 0;
}

HRESULT DisplayDevice::createFullScreen(HWND forWindow, int width, int height, int depth) {
    return createFullScreenChain(forWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, false, width, height, depth);
}

HRESULT DisplayDevice::createFullScreenDesktop(HWND forWindow) {
    return createFullScreenChain(forWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT, true, 0,
                                 0, 0);
}

namespace {

// Gives the window its framed style again and a size whose client area is width x height,
// kept inside the work area at its top-left edges.
void fitWindowToClient(HWND window, int width, int height) {
    LONG style = GetWindowLongA(window, GWL_STYLE);
    style = static_cast<LONG>((static_cast<DWORD>(style) & ~static_cast<DWORD>(WS_POPUP)) | WS_CAPTION |
                              WS_THICKFRAME | WS_MINIMIZEBOX);
    SetWindowLongA(window, GWL_STYLE, style);

    RECT outer;
    SetRect(&outer, 0, 0, width, height);
    // Grows the client rectangle by frame, caption and menu bar, using the style just written.
    // With borders of 8 and a top of 31, 720 x 540 becomes (-8, -31)-(728, 548), so the outer size
    // is the difference of the edges: 736 x 579.
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), GetMenu(window) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);

    RECT work;
    RECT placed;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(window, &placed);
    // Only the left and top edges are checked. With a work area starting at (0, 40), a window at
    // (-20, 100) goes to (0, 100): the coordinate that was already inside is kept.
    if (placed.left < work.left || placed.top < work.top) {
        const int x = placed.left < work.left ? work.left : placed.left;
        const int y = placed.top < work.top ? work.top : placed.top;
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace

HRESULT DisplayDevice::createWindowed(HWND forWindow, int width, int height) {
    return createWindowedChain(forWindow, width, height, true);
}

HRESULT DisplayDevice::createInWindow(HWND forWindow, int width, int height) {
    return createWindowedChain(forWindow, width, height, false);
}

HRESULT DisplayDevice::createWindowedChain(HWND forWindow, int width, int height, bool fitWindow) {
    releaseAll();
    if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&ddraw), IID_IDirectDraw7, nullptr)))
        return E_FAIL;
    if (FAILED(ddraw->SetCooperativeLevel(forWindow, DDSCL_NORMAL))) return E_FAIL;
    if (fitWindow) fitWindowToClient(forWindow, width, height);

    // In windowed mode the primary is the whole visible desktop, not just this window, which is
    // why a clipper is attached further down and present blits to screenRect.
    DDSURFACEDESC2 front = emptySurfaceDescription();
    front.dwFlags = DDSD_CAPS;
    front.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (FAILED(ddraw->CreateSurface(&front, &primary, nullptr))) return E_FAIL;

    DDSURFACEDESC2 offscreen = emptySurfaceDescription();
    offscreen.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    offscreen.dwWidth = static_cast<DWORD>(width);
    offscreen.dwHeight = static_cast<DWORD>(height);
    offscreen.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    if (FAILED(ddraw->CreateSurface(&offscreen, &back, nullptr))) return E_FAIL;
    readBackSize();

    IDirectDrawClipper* clipper = nullptr;
    if (FAILED(ddraw->CreateClipper(0, &clipper, nullptr))) return E_FAIL;
    if (FAILED(clipper->SetHWnd(0, forWindow)) || FAILED(primary->SetClipper(clipper))) {
        // No member points to the clipper, so releaseAll could not reach it and it has to go here.
        // The surfaces are members and stay for releaseAll.
        clipper->Release();
        return E_FAIL;
    }
    clipper->Release();  // the primary keeps its own reference

    window = forWindow;
    windowed = 1;
    // Comes last because it reads the client area, which fitting may have changed, and needs both
    // members set above.
    updateScreenRect();
    return 0;
}

void DisplayDevice::readBackSize() {
    backSize = SIZE{0, 0};
    DDSURFACEDESC2 desc = emptySurfaceDescription();
    if (!back || FAILED(back->GetSurfaceDesc(&desc))) return;
    backSize = SIZE{static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)};
}

// The result is the destination present uses in windowed mode, so it must be computed again when
// the window moves or changes size. A 720 x 540 client area whose corner lies at (100, 150) on the
// screen gives (100, 150)-(820, 690).
void DisplayDevice::updateScreenRect() {
    if (windowed) {
        RECT client;
        GetClientRect(window, &client);
        POINT topLeft{client.left, client.top};
        POINT bottomRight{client.right, client.bottom};
        ClientToScreen(window, &topLeft);
        ClientToScreen(window, &bottomRight);
        screenRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    } else {
        screenRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
}

HRESULT DisplayDevice::createSurface(int width, int height, DWORD capabilities, OffscreenSurface** result) {
    if (!ddraw) return E_POINTER;
    if (!result) return E_INVALIDARG;
    *result = nullptr;

    DDSURFACEDESC2 wanted = emptySurfaceDescription();
    wanted.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    wanted.dwWidth = static_cast<DWORD>(width);
    wanted.dwHeight = static_cast<DWORD>(height);
    wanted.ddsCaps.dwCaps = capabilities | DDSCAPS_OFFSCREENPLAIN;

    return createFromDescription(wanted, result);
}

HRESULT DisplayDevice::createFromDescription(DDSURFACEDESC2& wanted, OffscreenSurface** result) {
    OffscreenSurface* made = new (std::nothrow) OffscreenSurface;
    if (!made) return E_OUTOFMEMORY;
    HRESULT hr = ddraw->CreateSurface(&wanted, &made->surface, nullptr);
    // Stores what the surface really got, not what was asked for; blitAt takes its source size
    // from this description.
    if (SUCCEEDED(hr)) hr = made->surface->GetSurfaceDesc(&made->desc);
    // Also reached when the surface exists but its description cannot be read; release then drops
    // the surface before its holder is deleted.
    if (FAILED(hr)) {
        made->release();
        delete made;
        return hr;
    }
    *result = made;
    return 0;
}
