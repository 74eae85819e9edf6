// DirectDraw 7 names of the portable layer: DirectDrawCreateEx, IDirectDraw7,
// IDirectDrawSurface7, IDirectDrawClipper, their structures, flags and result codes.
//
// Every surface lives in system memory. Rows are padded, so a locked surface's lPitch is always
// wider than width x bytes per pixel, and new or restored memory holds a striped junk pattern.
// Display modes, the primary surface's presentation and the display's faults come from the
// installed host (hosts/host.h):
// - surfaces are lost (DDERR_SURFACELOST from Lock, GetDC, Blt, BltFast, Flip) once the host's
//   loss count grows or their DirectDraw object sets another mode, until Restore or
//   RestoreAllSurfaces;
// - TestCooperativeLevel reports DDERR_WRONGMODE after a mode change by another program, and
//   DDERR_NOEXCLUSIVEMODE (exclusive level) or DDERR_EXCLUSIVEMODEALREADYSET (normal level)
//   while another program holds the display;
// - a flip may report DDERR_WASSTILLDRAWING (without DDFLIP_WAIT) and a lock may succeed without
//   memory, when the host says so;
// - a flip presents the whole display, a blit onto a windowed primary the window's client area.
#pragma once

#include "platform/portable/types.h"

// ---- the component model's base interface

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

  protected:
    ~IUnknown() = default;  // objects go away through Release
};
typedef IUnknown* LPUNKNOWN;

extern const IID IID_IUnknown;
extern const IID IID_IDirectDraw7;
extern const IID IID_IDirectDrawSurface7;
extern const IID IID_IDirectDrawClipper;

// ---- result codes: DD_OK and DDERR_* (facility 0x876 for the DirectDraw-specific ones)

#define DD_OK S_OK
#define DD_FALSE S_FALSE
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_INVALIDMODE ((HRESULT)0x88760078L)                  // 120
#define DDERR_INVALIDOBJECT ((HRESULT)0x88760082L)                // 130
#define DDERR_INVALIDPIXELFORMAT ((HRESULT)0x88760091L)           // 145
#define DDERR_INVALIDRECT ((HRESULT)0x88760096L)                  // 150
#define DDERR_INVALIDCAPS ((HRESULT)0x88760064L)                  // 100
#define DDERR_NOCOOPERATIVELEVELSET ((HRESULT)0x887600D4L)        // 212
#define DDERR_NOCOLORKEY ((HRESULT)0x887600D7L)                   // 215
#define DDERR_NOEXCLUSIVEMODE ((HRESULT)0x887600E1L)              // 225
#define DDERR_NOTFOUND ((HRESULT)0x887600FFL)                     // 255
#define DDERR_OUTOFVIDEOMEMORY ((HRESULT)0x8876017CL)             // 380
#define DDERR_SURFACEBUSY ((HRESULT)0x887601AEL)                  // 430
#define DDERR_SURFACELOST ((HRESULT)0x887601C2L)                  // 450
#define DDERR_WASSTILLDRAWING ((HRESULT)0x8876021CL)              // 540
#define DDERR_PRIMARYSURFACEALREADYEXISTS ((HRESULT)0x88760234L)  // 564
#define DDERR_NOCLIPPERATTACHED ((HRESULT)0x88760238L)            // 568
#define DDERR_NOHWND ((HRESULT)0x88760239L)                       // 569
#define DDERR_EXCLUSIVEMODEALREADYSET ((HRESULT)0x88760245L)      // 581
#define DDERR_NOTFLIPPABLE ((HRESULT)0x88760246L)                 // 582
#define DDERR_NOTLOCKED ((HRESULT)0x88760248L)                    // 584
#define DDERR_WRONGMODE ((HRESULT)0x8876024BL)                    // 587
#define DDERR_UNSUPPORTEDMODE ((HRESULT)0x8876024EL)              // 590
#define DDERR_NODC ((HRESULT)0x8876024AL)                         // 586: no device context is out
#define DDERR_DCALREADYCREATED ((HRESULT)0x8876026CL)             // 620
#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)  // an outer object was given
#endif

// ---- structures

typedef struct _DDCOLORKEY {
    DWORD dwColorSpaceLowValue;   // lowest native pixel value that is transparent
    DWORD dwColorSpaceHighValue;  // highest (inclusive)
} DDCOLORKEY, *LPDDCOLORKEY;

typedef struct _DDPIXELFORMAT {
    DWORD dwSize;   // sizeof(DDPIXELFORMAT): 32
    DWORD dwFlags;  // DDPF_*
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;  // bits per pixel: 8, 16, 24, 32
        DWORD dwYUVBitCount;
        DWORD dwZBufferBitDepth;
        DWORD dwAlphaBitDepth;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwYBitMask;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwUBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwVBitMask;
    };
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwYUVAlphaBitMask;
    };
} DDPIXELFORMAT, *LPDDPIXELFORMAT;

typedef struct _DDSCAPS2 {
    DWORD dwCaps;  // DDSCAPS_*
    DWORD dwCaps2;
    DWORD dwCaps3;
    union {
        DWORD dwCaps4;
        DWORD dwVolumeDepth;
    };
} DDSCAPS2, *LPDDSCAPS2;

// 124 bytes in a 32-bit build, 136 in a 64-bit one (lpSurface is a pointer): callers set dwSize
// to sizeof(DDSURFACEDESC2) and every call that takes one checks it.
typedef struct _DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;  // DDSD_*: which of the fields below are meaningful
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        LONG lPitch;  // bytes from one row to the next
        DWORD dwLinearSize;
    };
    union {
        DWORD dwBackBufferCount;
        DWORD dwDepth;
    };
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
        DWORD dwSrcVBHandle;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;  // first pixel, while the surface is locked
    union {
        DDCOLORKEY ddckCKDestOverlay;
        DWORD dwEmptyFaceColor;
    };
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    union {
        DDPIXELFORMAT ddpfPixelFormat;
        DWORD dwFVF;
    };
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
} DDSURFACEDESC2, *LPDDSURFACEDESC2;

struct IDirectDrawSurface;  // the older surface interface: only named by DDBLTFX

// Effects of a Blt: 100 bytes in a 32-bit build (pointers in five of its unions make it larger
// in a 64-bit one). The layer reads dwSize (sizeof(DDBLTFX)) and dwFillColor.
typedef struct _DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwDDROP;
    DWORD dwRotationAngle;
    DWORD dwZBufferOpCode;
    DWORD dwZBufferLow;
    DWORD dwZBufferHigh;
    DWORD dwZBufferBaseDest;
    DWORD dwZDestConstBitDepth;
    union {
        DWORD dwZDestConst;
        IDirectDrawSurface* lpDDSZBufferDest;
    };
    DWORD dwZSrcConstBitDepth;
    union {
        DWORD dwZSrcConst;
        IDirectDrawSurface* lpDDSZBufferSrc;
    };
    DWORD dwAlphaEdgeBlendBitDepth;
    DWORD dwAlphaEdgeBlend;
    DWORD dwReserved;
    DWORD dwAlphaDestConstBitDepth;
    union {
        DWORD dwAlphaDestConst;
        IDirectDrawSurface* lpDDSAlphaDest;
    };
    DWORD dwAlphaSrcConstBitDepth;
    union {
        DWORD dwAlphaSrcConst;
        IDirectDrawSurface* lpDDSAlphaSrc;
    };
    union {
        DWORD dwFillColor;  // native pixel value of a DDBLT_COLORFILL
        DWORD dwFillDepth;
        DWORD dwFillPixel;
        IDirectDrawSurface* lpDDSPattern;
    };
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
} DDBLTFX, *LPDDBLTFX;

// ---- DDSURFACEDESC2::dwFlags
#define DDSD_CAPS 0x00000001L
#define DDSD_HEIGHT 0x00000002L
#define DDSD_WIDTH 0x00000004L
#define DDSD_PITCH 0x00000008L
#define DDSD_BACKBUFFERCOUNT 0x00000020L
#define DDSD_LPSURFACE 0x00000800L
#define DDSD_PIXELFORMAT 0x00001000L
#define DDSD_CKDESTBLT 0x00004000L
#define DDSD_CKSRCBLT 0x00010000L
#define DDSD_REFRESHRATE 0x00040000L

// ---- DDSCAPS2::dwCaps
#define DDSCAPS_BACKBUFFER 0x00000004L
#define DDSCAPS_COMPLEX 0x00000008L
#define DDSCAPS_FLIP 0x00000010L
#define DDSCAPS_FRONTBUFFER 0x00000020L
#define DDSCAPS_OFFSCREENPLAIN 0x00000040L
#define DDSCAPS_PRIMARYSURFACE 0x00000200L
#define DDSCAPS_SYSTEMMEMORY 0x00000800L
#define DDSCAPS_TEXTURE 0x00001000L
#define DDSCAPS_3DDEVICE 0x00002000L
#define DDSCAPS_VIDEOMEMORY 0x00004000L
#define DDSCAPS_VISIBLE 0x00008000L
#define DDSCAPS_LOCALVIDMEM 0x10000000L

// ---- DDPIXELFORMAT::dwFlags
#define DDPF_ALPHAPIXELS 0x00000001L
#define DDPF_PALETTEINDEXED8 0x00000020L
#define DDPF_RGB 0x00000040L

// ---- IDirectDraw7::SetCooperativeLevel
#define DDSCL_FULLSCREEN 0x00000001L
#define DDSCL_ALLOWREBOOT 0x00000002L
#define DDSCL_NOWINDOWCHANGES 0x00000004L
#define DDSCL_NORMAL 0x00000008L
#define DDSCL_EXCLUSIVE 0x00000010L
#define DDSCL_ALLOWMODEX 0x00000040L
#define DDSCL_MULTITHREADED 0x00000400L
#define DDSCL_FPUSETUP 0x00000800L
#define DDSCL_FPUPRESERVE 0x00001000L

// ---- IDirectDrawSurface7::Blt
#define DDBLT_COLORFILL 0x00000400L
#define DDBLT_KEYSRC 0x00008000L
#define DDBLT_KEYSRCOVERRIDE 0x00010000L
#define DDBLT_WAIT 0x01000000L
#define DDBLT_DONOTWAIT 0x08000000L

// ---- IDirectDrawSurface7::BltFast
#define DDBLTFAST_NOCOLORKEY 0x00000000
#define DDBLTFAST_SRCCOLORKEY 0x00000001
#define DDBLTFAST_DESTCOLORKEY 0x00000002
#define DDBLTFAST_WAIT 0x00000010
#define DDBLTFAST_DONOTWAIT 0x00000020

// ---- IDirectDrawSurface7::Flip
#define DDFLIP_WAIT 0x00000001L
#define DDFLIP_NOVSYNC 0x00000008L
#define DDFLIP_DONOTWAIT 0x00000020L

// ---- IDirectDrawSurface7::Lock
#define DDLOCK_SURFACEMEMORYPTR 0x00000000L
#define DDLOCK_WAIT 0x00000001L
#define DDLOCK_READONLY 0x00000010L
#define DDLOCK_WRITEONLY 0x00000020L
#define DDLOCK_NOSYSLOCK 0x00000800L
#define DDLOCK_DONOTWAIT 0x00004000L

// ---- IDirectDrawSurface7::SetColorKey
#define DDCKEY_COLORSPACE 0x00000001L
#define DDCKEY_DESTBLT 0x00000002L
#define DDCKEY_SRCBLT 0x00000008L

// ---- interfaces

struct IDirectDrawSurface7;
struct IDirectDrawClipper;
typedef struct IDirectDraw7* LPDIRECTDRAW7;
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;

struct IDirectDrawClipper : IUnknown {
    // Clips blits onto the surface it is attached to, to the window's client area.
    virtual HRESULT STDMETHODCALLTYPE SetHWnd(DWORD flags, HWND window) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHWnd(HWND* window) = 0;

  protected:
    ~IDirectDrawClipper() = default;
};

struct IDirectDrawSurface7 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                                          DWORD flags, LPDDBLTFX effects) = 0;
    virtual HRESULT STDMETHODCALLTYPE BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source,
                                              LPRECT sourceRect, DWORD trans) = 0;
    virtual HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 targetOverride, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER* clipper) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 desc) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsLost() = 0;
    virtual HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) = 0;
    virtual HRESULT STDMETHODCALLTYPE Restore() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER clipper) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unlock(LPRECT rect) = 0;

  protected:
    ~IDirectDrawSurface7() = default;
};

struct IDirectDraw7 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper,
                                                    IUnknown* outer) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface,
                                                    IUnknown* outer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2 desc) = 0;
    virtual HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() = 0;
    virtual HRESULT STDMETHODCALLTYPE RestoreDisplayMode() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                                     DWORD refreshRate, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE TestCooperativeLevel() = 0;

  protected:
    ~IDirectDraw7() = default;
};

// DirectDrawCreateEx's guid: null for the default display driver, or one of these two values
// cast to GUID*.
#define DDCREATE_HARDWAREONLY 0x00000001L
#define DDCREATE_EMULATIONONLY 0x00000002L

// Creates a DirectDraw object for the display. `iid` must be IID_IDirectDraw7 and `outer` null.
HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* out, REFIID iid, IUnknown* outer);
