// Probe of the Windows display path: a window with a 720 x 540 client area shown through a
// DirectDraw 7 primary surface, a clipper and an off-screen back surface, the same objects the
// player uses. It draws a picture whose top part is fixed and whose lower part moves, so that two
// screenshots tell a live display from a frozen one.
//
// Keys: Esc closes the window (exit status 0); F switches to full screen in the desktop's mode,
// 1 to 800 x 600 x 32, 2 to 800 x 600 x 16, W back to the window. Any failing DirectDraw call ends
// the program with exit status 3 and one line on stderr naming the call and its status.
#include "platform/win32.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr int kClientWidth = 720;
constexpr int kClientHeight = 540;
constexpr int kExitDisplayFailure = 3;

// The fixed part: four colour bars across rows 0..99, read back by the test from screenshots.
// The grey one loses its low bits at 16 bits per pixel, which tells a 16-bit mode from a 32-bit one.
constexpr int kBarRows = 100;
constexpr std::uint32_t kBarColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x7F7F7F};

struct ProbeDisplay {
    IDirectDraw7* ddraw = nullptr;
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* work = nullptr;
    bool fullScreen = false;
    int screenWidth = 0;
    int screenHeight = 0;
};

struct ProbeState {
    HWND window = nullptr;
    ProbeDisplay display;
    unsigned frame = 0;
    int exitStatus = 0;
};

ProbeState g_probe;  // the window procedure's only way to reach the probe

template <class T>
void releaseInterface(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

void releaseDisplay(ProbeDisplay& d, HWND window) {
    releaseInterface(d.work);
    releaseInterface(d.back);
    releaseInterface(d.primary);
    if (d.ddraw) {
        if (d.fullScreen) d.ddraw->RestoreDisplayMode();
        d.ddraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    }
    releaseInterface(d.ddraw);
}

// Records the first failure and asks the window to close.
HRESULT fail(const char* what, HRESULT hr) {
    std::fprintf(stderr, "probe: %s failed: 0x%08lX\n", what, static_cast<unsigned long>(hr));
    std::fflush(stderr);
    if (g_probe.exitStatus == 0) g_probe.exitStatus = kExitDisplayFailure;
    if (g_probe.window) PostMessageA(g_probe.window, WM_CLOSE, 0, 0);
    return hr;
}

HRESULT createWorkSurface(ProbeDisplay& d) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = kClientWidth;
    desc.dwHeight = kClientHeight;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    HRESULT hr = d.ddraw->CreateSurface(&desc, &d.work, nullptr);
    return FAILED(hr) ? fail("CreateSurface(work)", hr) : S_OK;
}

void setWindowedStyle(HWND window) {
    LONG style = GetWindowLongA(window, GWL_STYLE);
    style = (style & ~WS_POPUP) | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    SetWindowLongA(window, GWL_STYLE, style);
    RECT r = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&r, static_cast<DWORD>(style), FALSE, 0);
    SetWindowPos(window, nullptr, 40, 40, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
}

HRESULT createWindowed(ProbeDisplay& d, HWND window) {
    releaseDisplay(d, window);
    d.fullScreen = false;
    HRESULT hr = DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&d.ddraw), IID_IDirectDraw7, nullptr);
    if (FAILED(hr)) return fail("DirectDrawCreateEx", hr);
    hr = d.ddraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    if (FAILED(hr)) return fail("SetCooperativeLevel(normal)", hr);
    setWindowedStyle(window);

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    hr = d.ddraw->CreateSurface(&desc, &d.primary, nullptr);
    if (FAILED(hr)) return fail("CreateSurface(primary)", hr);

    desc = DDSURFACEDESC2{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = kClientWidth;
    desc.dwHeight = kClientHeight;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    hr = d.ddraw->CreateSurface(&desc, &d.back, nullptr);
    if (FAILED(hr)) return fail("CreateSurface(back)", hr);

    IDirectDrawClipper* clipper = nullptr;
    hr = d.ddraw->CreateClipper(0, &clipper, nullptr);
    if (FAILED(hr)) return fail("CreateClipper", hr);
    hr = clipper->SetHWnd(0, window);
    if (SUCCEEDED(hr)) hr = d.primary->SetClipper(clipper);
    clipper->Release();
    if (FAILED(hr)) return fail("SetHWnd/SetClipper", hr);
    return createWorkSurface(d);
}

// depth 0 keeps the desktop's own mode.
HRESULT createFullScreen(ProbeDisplay& d, HWND window, int width, int height, int depth) {
    releaseDisplay(d, window);
    d.fullScreen = true;
    HRESULT hr = DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&d.ddraw), IID_IDirectDraw7, nullptr);
    if (FAILED(hr)) return fail("DirectDrawCreateEx", hr);
    SetWindowLongA(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    hr = d.ddraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (FAILED(hr)) return fail("SetCooperativeLevel(exclusive)", hr);
    if (depth == 0) {
        DDSURFACEDESC2 mode{};
        mode.dwSize = sizeof mode;
        hr = d.ddraw->GetDisplayMode(&mode);
        if (FAILED(hr)) return fail("GetDisplayMode", hr);
        width = static_cast<int>(mode.dwWidth);
        height = static_cast<int>(mode.dwHeight);
        depth = static_cast<int>(mode.ddpfPixelFormat.dwRGBBitCount);
    }
    hr = d.ddraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                 static_cast<DWORD>(depth), 0, 0);
    if (FAILED(hr)) return fail("SetDisplayMode", hr);

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    hr = d.ddraw->CreateSurface(&desc, &d.primary, nullptr);
    if (FAILED(hr)) return fail("CreateSurface(flipping primary)", hr);
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    hr = d.primary->GetAttachedSurface(&caps, &d.back);
    if (FAILED(hr)) return fail("GetAttachedSurface", hr);
    d.back->AddRef();
    d.screenWidth = width;
    d.screenHeight = height;
    SetWindowPos(window, HWND_TOP, 0, 0, width, height, SWP_FRAMECHANGED);
    return createWorkSurface(d);
}

// One channel of 0x00RRGGBB placed under a surface's mask (5, 6 or 8 bits wide).
std::uint32_t placeChannel(std::uint32_t value8, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1u) != 0) ++bits;
    return ((value8 >> (8 - bits)) << shift) & mask;
}

std::uint32_t toSurfacePixel(std::uint32_t rgb, const DDPIXELFORMAT& pf) {
    return placeChannel((rgb >> 16) & 0xFF, pf.dwRBitMask) | placeChannel((rgb >> 8) & 0xFF, pf.dwGBitMask) |
           placeChannel(rgb & 0xFF, pf.dwBBitMask);
}

// Bars on top; below them diagonal stripes that move by four pixels per frame and, along the
// bottom, the frame number in 16 binary cells (the stripes repeat every 12 frames, the number
// does not, so two shots of a live picture always differ).
constexpr int kCounterTop = 500;
std::uint32_t probeColour(int x, int y, unsigned frame) {
    if (y < kBarRows) return kBarColours[(x * 4) / kClientWidth];
    if (y >= kCounterTop) {
        const unsigned bit = 15u - static_cast<unsigned>(x * 16 / kClientWidth);
        return ((frame >> bit) & 1u) ? 0xE0E0E0 : 0x101010;
    }
    unsigned band = (static_cast<unsigned>(x + y) + frame * 4u) / 24u;
    return (band & 1u) ? 0xFFC000 : 0x202080;
}

HRESULT drawWork(ProbeDisplay& d, unsigned frame) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    HRESULT hr = d.work->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
    if (FAILED(hr)) return hr;
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    const int bytes = static_cast<int>(pf.dwRGBBitCount / 8);
    auto* base = static_cast<unsigned char*>(desc.lpSurface);
    for (int y = 0; y < kClientHeight; ++y) {
        unsigned char* row = base + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
        for (int x = 0; x < kClientWidth; ++x) {
            std::uint32_t p = toSurfacePixel(probeColour(x, y, frame), pf);
            for (int b = 0; b < bytes; ++b) row[x * bytes + b] = static_cast<unsigned char>(p >> (8 * b));
        }
    }
    return d.work->Unlock(nullptr);
}

HRESULT presentFrame(ProbeState& s) {
    ProbeDisplay& d = s.display;
    if (!d.primary) return S_OK;
    HRESULT hr = drawWork(d, s.frame++);
    if (FAILED(hr)) return hr;
    if (d.fullScreen) {
        RECT whole = {0, 0, d.screenWidth, d.screenHeight};
        hr = d.back->Blt(&whole, d.work, nullptr, DDBLT_WAIT, nullptr);
        if (SUCCEEDED(hr)) hr = d.primary->Flip(nullptr, DDFLIP_WAIT);
        return hr;
    }
    hr = d.back->BltFast(0, 0, d.work, nullptr, DDBLTFAST_WAIT | DDBLTFAST_NOCOLORKEY);
    if (FAILED(hr)) return hr;
    RECT client;
    GetClientRect(s.window, &client);
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    ClientToScreen(s.window, &topLeft);
    ClientToScreen(s.window, &bottomRight);
    RECT screen = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return d.primary->Blt(&screen, d.back, nullptr, DDBLT_WAIT, nullptr);
}

void onKey(ProbeState& s, WPARAM key) {
    switch (key) {
        case VK_ESCAPE:
            DestroyWindow(s.window);
            break;
        case 'F':
            createFullScreen(s.display, s.window, 0, 0, 0);
            break;
        case '1':
            createFullScreen(s.display, s.window, 800, 600, 32);
            break;
        case '2':
            createFullScreen(s.display, s.window, 800, 600, 16);
            break;
        case 'W':
            createWindowed(s.display, s.window);
            break;
        default:
            break;
    }
}

LRESULT CALLBACK probeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            onKey(g_probe, wParam);
            return 0;
        case WM_DESTROY:
            releaseDisplay(g_probe.display, window);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND createProbeWindow(HINSTANCE instance, int showCommand) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = probeWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "TavrelleProbe";
    if (!RegisterClassExA(&wc)) return nullptr;
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    RECT r = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "Tavrelle probe", style, 40, 40, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    SetForegroundWindow(window);
    return window;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    g_probe.window = createProbeWindow(instance, showCommand);
    if (!g_probe.window) {
        std::fprintf(stderr, "probe: window creation failed\n");
        return 2;
    }
    if (FAILED(createWindowed(g_probe.display, g_probe.window))) {
        DestroyWindow(g_probe.window);
    }
    MSG msg;
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        HRESULT hr = presentFrame(g_probe);
        if (hr == DDERR_SURFACELOST && g_probe.display.ddraw) {
            g_probe.display.ddraw->RestoreAllSurfaces();
        } else if (FAILED(hr)) {
            fail("present", hr);
        }
        Sleep(10);
    }
    return g_probe.exitStatus;
}
