// DirectDrawCreateEx and IDirectDraw7: the cooperative level, display modes, surface creation,
// restoring surfaces and the cooperative-level test.
#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/portable/ddraw/objects.h"
#include "platform/portable/user/user_host.h"

namespace portable {

namespace {

// The DirectDraw object of this process that holds the display exclusively, if any.
DirectDrawObject* exclusiveHolder = nullptr;

// Longest side createOffscreen accepts, in pixels: 16384 passes, 16385 is refused with
// DDERR_OUTOFMEMORY. The limit also keeps the later casts from DWORD to int in range.
constexpr int largestSurfaceSide = 16384;

// Null is tested first, so callers may pass their pointer unchecked. The size must match exactly;
// a larger structure is refused as well.
bool descSizeValid(const DDSURFACEDESC2* desc) {
    return desc && desc->dwSize == sizeof(DDSURFACEDESC2);
}

// CreateSurface has already refused caps naming both memories, so the order of the tests decides
// nothing. With neither flag the result is plain Offscreen, which createOffscreen reports as
// system memory.
SurfaceKind offscreenKind(DWORD caps) {
    if (caps & DDSCAPS_VIDEOMEMORY) return SurfaceKind::OffscreenVideo;
    if (caps & DDSCAPS_SYSTEMMEMORY) return SurfaceKind::OffscreenSystem;
    return SurfaceKind::Offscreen;
}

}  // namespace

// Starting from the host's current count means mode changes made before this object existed are
// not taken for foreign ones.
DirectDrawObject::DirectDrawObject() : foreignBaseline_(host().foreignModeChangeCount()) {}

DirectDrawObject::~DirectDrawObject() {
    // Without this, exclusiveHolder could go on pointing at the deleted object and a mode set here
    // would stay in force.
    giveUpExclusive();
    // Surfaces hold a reference to their DirectDraw object, so none is left here.
}

HRESULT DirectDrawObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IDirectDraw7)) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectDraw7*>(this);
    return S_OK;
}

ULONG DirectDrawObject::AddRef() {
    return ++references_;
}

ULONG DirectDrawObject::Release() {
    // The count is kept in a local because references_ is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

// A chain's back buffer has role.primary set too, so it is excluded here and primary_ always means
// the visible front.
void DirectDrawObject::adopt(SurfaceObject* surface) {
    surfaces_.push_back(surface);
    if (surface->role().primary && !surface->role().backBuffer) primary_ = surface;
}

// Clearing primary_ is what lets createPrimary make a new primary surface after the old one is
// gone.
void DirectDrawObject::forget(SurfaceObject* surface) {
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
    if (primary_ == surface) primary_ = nullptr;
}

void DirectDrawObject::giveUpExclusive() {
    // A mode that another program has changed since we set it is no longer ours to undo.
    if (modeSet_ && !foreignModeChanged()) {
        host().restoreDisplayMode();
        ++modeGeneration_;
    }
    // Cleared even when the mode was left alone, so a later call cannot undo a mode that is no
    // longer this object's.
    modeSet_ = false;
    foreignBaseline_ = host().foreignModeChangeCount();
    if (exclusiveHolder == this) {
        exclusiveHolder = nullptr;
        // window_ must still be the window that went full screen, so SetCooperativeLevel stores
        // its new window only after this call.
        setWindowFullScreen(window_, false);
    }
}

bool DirectDrawObject::foreignModeChanged() {
    return host().foreignModeChangeCount() != foreignBaseline_;
}

// A display held elsewhere is reported before a changed mode. Level None gets the same answer as
// Normal.
HRESULT DirectDrawObject::restoreStatus() {
    if (host().displayHeldElsewhere())
        return level_ == Level::Exclusive ? DDERR_NOEXCLUSIVEMODE : DDERR_EXCLUSIVEMODEALREADYSET;
    if (foreignModeChanged()) return DDERR_WRONGMODE;
    return DD_OK;
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
    const bool normal = flags & DDSCL_NORMAL;
    const bool exclusive = flags & DDSCL_EXCLUSIVE;
    const bool fullScreen = flags & DDSCL_FULLSCREEN;
    // Exactly one of normal and exclusive must be given, and full screen must come with exclusive.
    // DDSCL_NORMAL | DDSCL_FULLSCREEN fails the second test: exclusive is false, fullScreen true.
    // Other flags are ignored.
    if (normal == exclusive || exclusive != fullScreen) return DDERR_INVALIDPARAMS;
    if (exclusive) {
        if (!window) return DDERR_INVALIDPARAMS;
        // The host answers for holders outside this process, exclusiveHolder for other DirectDraw
        // objects inside it.
        if (host().displayHeldElsewhere() || (exclusiveHolder && exclusiveHolder != this))
            return DDERR_EXCLUSIVEMODEALREADYSET;
        // Asking again while already the holder skips the switch to full screen.
        if (exclusiveHolder != this) {
            exclusiveHolder = this;
            setWindowFullScreen(window, true);  // the window layer tells the host
        }
        level_ = Level::Exclusive;
    } else {
        giveUpExclusive();
        level_ = Level::Normal;
    }
    window_ = window;
    // A successful call accepts the mode as it now stands: earlier foreign changes stop counting,
    // and TestCooperativeLevel no longer answers DDERR_WRONGMODE because of them.
    foreignBaseline_ = host().foreignModeChangeCount();
    return DD_OK;
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refreshRate,
                                         DWORD flags) {
    if (flags != 0 || width == 0 || height == 0) return DDERR_INVALIDPARAMS;
    if (level_ != Level::Exclusive)
        return level_ == Level::None ? DDERR_NOCOOPERATIVELEVELSET : DDERR_NOEXCLUSIVEMODE;
    if (host().displayHeldElsewhere()) return DDERR_NOEXCLUSIVEMODE;
    // Tells two failures apart: no entry matches (DDERR_INVALIDMODE), or entries match but the
    // host refused each one (DDERR_UNSUPPORTEDMODE).
    bool listed = false;
    for (const DisplayMode& mode : host().displayModes()) {
        if (static_cast<DWORD>(mode.width) != width || static_cast<DWORD>(mode.height) != height ||
            static_cast<DWORD>(bitsPerPixel(mode.layout)) != bits)
            continue;
        // A refresh rate of 0 accepts any. If a size is listed at 60 and 75 Hz and the host
        // refuses the first, the loop goes on to try the other.
        if (refreshRate != 0 && static_cast<DWORD>(mode.refreshRate) != refreshRate) continue;
        listed = true;
        if (!host().setDisplayMode(mode)) continue;
        modeSet_ = true;
        ++modeGeneration_;  // surfaces made in the old mode are lost
        foreignBaseline_ = host().foreignModeChangeCount();
        return DD_OK;
    }
    return listed ? DDERR_UNSUPPORTEDMODE : DDERR_INVALIDMODE;
}

// Does nothing and still succeeds when this object has set no mode. Otherwise the generation
// grows, as in SetDisplayMode, because surfaces made in the mode being left are lost.
HRESULT DirectDrawObject::RestoreDisplayMode() {
    if (modeSet_) {
        host().restoreDisplayMode();
        modeSet_ = false;
        ++modeGeneration_;
        foreignBaseline_ = host().foreignModeChangeCount();
    }
    return DD_OK;
}

HRESULT DirectDrawObject::GetDisplayMode(LPDDSURFACEDESC2 desc) {
    if (!descSizeValid(desc)) return DDERR_INVALIDPARAMS;
    const DisplayMode mode = host().desktopMode();
    *desc = DDSURFACEDESC2{};
    // Clearing the structure also wiped the size checked above, so it is written again.
    desc->dwSize = sizeof(DDSURFACEDESC2);
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    desc->dwWidth = static_cast<DWORD>(mode.width);
    desc->dwHeight = static_cast<DWORD>(mode.height);
    desc->lPitch = paddedPitch(mode.width, mode.layout);
    desc->dwRefreshRate = static_cast<DWORD>(mode.refreshRate);
    describePixelFormat(mode.layout, desc->ddpfPixelFormat);
    return DD_OK;
}

// At the exclusive level this object is itself the exclusiveHolder, so only the host is asked. At
// the other levels it never is, so any holder found is another object.
HRESULT DirectDrawObject::TestCooperativeLevel() {
    if (level_ == Level::Exclusive) {
        if (host().displayHeldElsewhere()) return DDERR_NOEXCLUSIVEMODE;
    } else if (host().displayHeldElsewhere() || exclusiveHolder) {
        return DDERR_EXCLUSIVEMODEALREADYSET;
    }
    if (foreignModeChanged()) return DDERR_WRONGMODE;
    return DD_OK;
}

HRESULT DirectDrawObject::RestoreAllSurfaces() {
    HRESULT first = DD_OK;
    for (SurfaceObject* surface : surfaces_) {     // restoring adds and removes no surface
        if (surface->role().backBuffer) continue;  // its front restores it
        const HRESULT status = surface->Restore();
        // The first failure is kept and the loop goes on: if the second of three surfaces fails,
        // the third is still tried and the second's code is returned.
        if (FAILED(status) && SUCCEEDED(first)) first = status;
    }
    return first;
}

HRESULT DirectDrawObject::CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) {
    if (!clipper) return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (flags != 0) return DDERR_INVALIDPARAMS;
    // The new clipper starts with one reference, which belongs to the caller. It is not recorded
    // here, so its life does not depend on this object.
    auto* made = new (std::nothrow) ClipperObject();
    if (!made) return DDERR_OUTOFMEMORY;
    *clipper = made;
    return DD_OK;
}

HRESULT DirectDrawObject::CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface,
                                        IUnknown* outer) {
    if (!surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!descSizeValid(desc)) return DDERR_INVALIDPARAMS;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Caps count only when dwFlags marks them as present; otherwise they are taken as 0 and the
    // request goes to createOffscreen.
    const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
    if ((caps & DDSCAPS_VIDEOMEMORY) && (caps & DDSCAPS_SYSTEMMEMORY)) return DDERR_INVALIDCAPS;
    SurfaceObject* made = nullptr;
    const HRESULT status = (caps & DDSCAPS_PRIMARYSURFACE) ? createPrimary(*desc, caps, &made)
                                                           : createOffscreen(*desc, caps, &made);
    if (FAILED(status)) return status;
    *surface = made;
    return DD_OK;
}

HRESULT DirectDrawObject::createPrimary(const DDSURFACEDESC2& desc, DWORD caps, SurfaceObject** made) {
    if (level_ == Level::None) return DDERR_NOCOOPERATIVELEVELSET;
    // The primary takes its size and format from the current display mode, so a request that names
    // its own is refused.
    if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
    if (primary_) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    if (level_ == Level::Exclusive && host().displayHeldElsewhere()) return DDERR_NOEXCLUSIVEMODE;
    const DisplayMode mode = host().desktopMode();
    const bool flipping = caps & DDSCAPS_FLIP;
    SurfaceRole front;
    front.primary = true;
    if (flipping) {
        // A chain needs DDSCAPS_COMPLEX and a back buffer count. A count of 0 is an invalid
        // parameter, while 2 is merely unsupported.
        if (!(caps & DDSCAPS_COMPLEX) || !(desc.dwFlags & DDSD_BACKBUFFERCOUNT) ||
            desc.dwBackBufferCount == 0)
            return DDERR_INVALIDPARAMS;
        if (desc.dwBackBufferCount != 1) return DDERR_UNSUPPORTED;  // one back buffer is all a chain has here
        if (level_ != Level::Exclusive) return DDERR_NOEXCLUSIVEMODE;
        if (!host().surfaceAllowed(SurfaceKind::FlipChain, mode.width, mode.height))
            return DDERR_OUTOFVIDEOMEMORY;
        front.flipChainFront = true;
        front.caps = caps | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    } else {
        // The host's leave to draw in a window is asked for only at the normal level; an exclusive
        // primary without a chain needs just surfaceAllowed.
        const bool windowedRefused = level_ == Level::Normal && !host().windowedDisplayAllowed();
        if (windowedRefused || !host().surfaceAllowed(SurfaceKind::WindowedPrimary, mode.width, mode.height))
            return DDERR_OUTOFVIDEOMEMORY;
        front.caps = caps | DDSCAPS_VISIBLE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    }
    SurfaceObject* primary = SurfaceObject::create(this, mode.width, mode.height, mode.layout, front);
    if (!primary) return DDERR_OUTOFMEMORY;
    if (flipping) {
        SurfaceRole backRole;
        backRole.primary = true;
        backRole.backBuffer = true;
        // The back buffer keeps the requested flip and complex caps but not
        // DDSCAPS_PRIMARYSURFACE, although its role still says primary.
        backRole.caps = (caps & ~(DDSCAPS_PRIMARYSURFACE)) | DDSCAPS_BACKBUFFER | DDSCAPS_VIDEOMEMORY |
                        DDSCAPS_LOCALVIDMEM;
        SurfaceObject* back = SurfaceObject::create(this, mode.width, mode.height, mode.layout, backRole);
        if (!back) {
            // Nothing has been handed out yet, so dropping the front's only reference undoes the
            // half-made chain.
            primary->Release();
            return DDERR_OUTOFMEMORY;
        }
        // From here the front owns the back buffer; the caller receives a reference to the front
        // alone.
        primary->attachBackBuffer(back);
    }
    *made = primary;
    return DD_OK;
}

HRESULT DirectDrawObject::createOffscreen(const DDSURFACEDESC2& desc, DWORD caps, SurfaceObject** made) {
    if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (caps & (DDSCAPS_FLIP | DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER)) return DDERR_INVALIDCAPS;
    if (desc.dwWidth == 0 || desc.dwHeight == 0) return DDERR_INVALIDPARAMS;
    // Compared while still unsigned, so a huge value cannot turn negative in the casts below and
    // slip through.
    if (desc.dwWidth > largestSurfaceSide || desc.dwHeight > largestSurfaceSide) return DDERR_OUTOFMEMORY;
    const int width = static_cast<int>(desc.dwWidth);
    const int height = static_cast<int>(desc.dwHeight);
    PixelLayout layout = host().desktopMode().layout;  // no format given: the display's own
    // The display's layout set above stays unless the caller marks a pixel format as present; one
    // the layer has no layout for is refused.
    if ((desc.dwFlags & DDSD_PIXELFORMAT) && !layoutFromPixelFormat(desc.ddpfPixelFormat, layout))
        return DDERR_INVALIDPIXELFORMAT;
    const SurfaceKind kind = offscreenKind(caps);
    if (!host().surfaceAllowed(kind, width, height))
        return kind == SurfaceKind::OffscreenVideo ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
    SurfaceRole role;
    // The caps reported later name a definite memory even when the caller left it open. A video
    // request already carries DDSCAPS_VIDEOMEMORY, so only the local flag is added.
    role.caps = caps | DDSCAPS_OFFSCREENPLAIN;
    if (kind == SurfaceKind::OffscreenVideo)
        role.caps |= DDSCAPS_LOCALVIDMEM;
    else
        role.caps |= DDSCAPS_SYSTEMMEMORY;
    SurfaceObject* surface = SurfaceObject::create(this, width, height, layout, role);
    if (!surface) return DDERR_OUTOFMEMORY;
    if (desc.dwFlags & DDSD_CKSRCBLT) {
        // SetColorKey takes a pointer to a non-const key and desc is const, hence the copy.
        DDCOLORKEY key = desc.ddckCKSrcBlt;
        surface->SetColorKey(DDCKEY_SRCBLT, &key);
    }
    *made = surface;
    return DD_OK;
}

}  // namespace portable

HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* out, REFIID iid, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Stricter than QueryInterface, which also accepts IID_IUnknown.
    if (!(iid == IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The argument may be one of two small constants in place of an address, so it is compared as
    // a number and never dereferenced. Null and both constants lead to the same kind of object.
    const auto driver = reinterpret_cast<std::uintptr_t>(guid);
    if (guid && driver != DDCREATE_HARDWAREONLY && driver != DDCREATE_EMULATIONONLY)
        return DDERR_INVALIDPARAMS;
    // The object starts with one reference, the caller's, and no cooperative level.
    // SetCooperativeLevel must succeed before SetDisplayMode or a primary surface can; offscreen
    // surfaces do not need it.
    auto* object = new (std::nothrow) portable::DirectDrawObject();
    if (!object) return DDERR_OUTOFMEMORY;
    *out = static_cast<IDirectDraw7*>(object);
    return DD_OK;
}
