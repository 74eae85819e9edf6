// IDirectDrawSurface7 apart from the blits: life and references, descriptions and formats,
// locking, device contexts, colour keys, clippers, the lost state and restoring, and flipping.
#include <algorithm>
#include <new>

#include "platform/portable/ddraw/objects.h"
#include "platform/portable/gdi/device_context.h"

namespace portable {

namespace {

// The caller must set dwSize first: a null pointer or a structure of another size is refused
// before any field is written.
bool descSizeValid(const DDSURFACEDESC2* desc) {
    return desc && desc->dwSize == sizeof(DDSURFACEDESC2);
}

// How many times a waiting flip asks again before it shows the frame anyway.
constexpr int flipWaitLimit = 100000;

}  // namespace

// Turns a failed allocation, of the object or of its buffers, into nullptr. The destructor does
// not run for a constructor that threw, so the constructor takes its reference on the owner only
// after the last step that can throw.
SurfaceObject* SurfaceObject::create(DirectDrawObject* owner, int width, int height, PixelLayout layout,
                                     const SurfaceRole& role) {
    try {
        return new SurfaceObject(owner, width, height, layout, role);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SurfaceObject::SurfaceObject(DirectDrawObject* owner, int width, int height, PixelLayout layout,
                             const SurfaceRole& role)
    : owner_(owner),
      width_(width),
      height_(height),
      pitch_(paddedPitch(width, layout)),
      layout_(layout),
      role_(role),
      composing_(host().composesFrames()) {
    // One counter for all surfaces, starting at 1. An id is not used again during the run, so a
    // step's sourceId cannot come to mean a later surface.
    static std::uint64_t surfacesMade = 0;
    id_ = ++surfacesMade;
    // Under a host that composes frames, memory comes only when the pixels are locked or read;
    // room for the steps is made now (a bad_alloc here fails the creation).
    if (!composing_) memory_.resize(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height));
    else {
        // Room beyond the limit, because record() adds a step first and only then turns a list
        // that is too long into memory.
        steps_.reserve(surfaceStepLimit + 2);
        presentSteps_.reserve(surfaceStepLimit + 2);
    }
    owner_->adopt(this);  // first: the only step that can still fail
    if (role_.backBuffer)
        references_ = 0;  // its front holds it; GetAttachedSurface hands out references
    else
        owner_->AddRef();
    // Takes the present loss and mode counts as the baseline, so the surface does not start out
    // lost.
    markRestored();
    fillWithJunk();  // new surface memory holds whatever was there before
}

SurfaceObject::~SurfaceObject() {
    if (composing_) owner_->sourceChanging(this);  // steps that read this surface settle first
    if (dc_) destroyDC(dc_);
    if (clipper_) clipper_->Release();
    // Deleted, not released, since its own count does not govern its life. It holds no reference
    // on the owner, yet its destructor calls the owner, so it must go while the front's reference
    // still stands.
    if (backBuffer_) delete backBuffer_;
    owner_->forget(this);
    if (!role_.backBuffer) owner_->Release();
}

HRESULT SurfaceObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IDirectDrawSurface7)) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectDrawSurface7*>(this);
    return S_OK;
}

ULONG SurfaceObject::AddRef() {
    return ++references_;
}

ULONG SurfaceObject::Release() {
    // Zero is the resting count of a back buffer, so one Release too many must not wrap the
    // unsigned count round.
    if (references_ == 0) return 0;
    const ULONG left = --references_;
    // A chain's back buffer lives as long as its front, whatever its own count says.
    if (left == 0 && !role_.backBuffer) delete this;
    return left;
}

// The front owns the back buffer from here on and deletes it in its destructor.
void SurfaceObject::attachBackBuffer(SurfaceObject* back) {
    backBuffer_ = back;
}

// The view borrows memory_ and is good only until that is swapped or dropped. While the content is
// held as steps memory_ is empty, and the view has no pixels to read.
PixelView SurfaceObject::view() const {
    PixelView v;
    v.pixels = memory_.data();
    v.width = width_;
    v.height = height_;
    v.pitch = pitch_;
    v.layout = layout_;
    v.palette = layout_ == PixelLayout::Palette8 ? defaultPalette() : nullptr;
    return v;
}

// Nothing tells a surface that it was lost; it finds out by comparing counts. With a baseline of
// 2, a display loss count of 3 means lost until markRestored() stores the 3.
bool SurfaceObject::lost() const {
    return host().displayLossCount() != lossBaseline_ || owner_->modeGeneration() != modeBaseline_;
}

void SurfaceObject::markRestored() {
    lossBaseline_ = host().displayLossCount();
    modeBaseline_ = owner_->modeGeneration();
}

void SurfaceObject::fillWithJunk() {
    if (composing_) {
        // Surfaces whose steps read this one must settle while its pixels still exist;
        // resetToJunk() drops them.
        beforeChange();
        resetToJunk();
        return;
    }
    // Diagonal stripes of two loud values, so that a frame showing unrestored memory stands out.
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = memory_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_);
        // Padding bytes are striped too. Row 0 has 0x3C in bytes 0 to 7 and 0xA5 in 8 to 15; each
        // row below shifts the pattern one byte to the left.
        for (int x = 0; x < pitch_; ++x) row[x] = ((x + y) / 8) % 2 ? 0xA5 : 0x3C;
    }
}

void SurfaceObject::present(const RECT& area) {
    if (!role_.primary || role_.backBuffer) return;
    if (composing_) {
        // Only what the window shows is the program's: steps elsewhere on a windowed primary
        // are the rest of the desktop.
        if (!role_.flipChainFront)
            steps_.erase(std::remove_if(steps_.begin(), steps_.end(),
                                        [&area](const RecordedStep& r) {
                                            // Right and bottom edges are exclusive, so a step
                                            // ending at x = 100 shares no pixel with an area
                                            // starting there and is dropped. Junk steps stay
                                            // wherever they lie.
                                            return r.step.kind != FrameStep::Kind::Junk &&
                                                   (r.step.clip.right <= area.left || r.step.clip.left >= area.right ||
                                                    r.step.clip.bottom <= area.top || r.step.clip.top >= area.bottom);
                                        }),
                         steps_.end());
        // From now on a change to a source makes these steps read a snapshot, where content not
        // yet shown would be painted into memory.
        shown_ = true;
        // Rebuilt at each present, because a source's memory may have moved since its step was
        // recorded. The frame only points into presentSteps_, which must stay untouched until the
        // host returns.
        frameSteps(presentSteps_);
        ComposedFrame frame;
        frame.width = width_;
        frame.height = height_;
        frame.layout = layout_;
        frame.palette = layout_ == PixelLayout::Palette8 ? defaultPalette() : nullptr;
        frame.steps = presentSteps_.data();
        frame.stepCount = presentSteps_.size();
        if (role_.flipChainFront)
            host().presentFrame(frame, RECT{0, 0, width_, height_}, true);
        else
            host().presentFrame(frame, area, false);
        return;
    }
    // A full-screen display shows the whole front buffer; a windowed one the part just drawn.
    if (role_.flipChainFront)
        host().present(view(), RECT{0, 0, width_, height_}, true);
    else
        host().present(view(), area, false);
}

// Overwrites the whole structure, so Lock() adds lpSurface and its flag afterwards. Optional
// fields count only when their flag is set.
void SurfaceObject::describe(DDSURFACEDESC2& desc) const {
    desc = DDSURFACEDESC2{};
    desc.dwSize = sizeof(DDSURFACEDESC2);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(width_);
    desc.dwHeight = static_cast<DWORD>(height_);
    desc.lPitch = pitch_;
    if (role_.flipChainFront) {
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
    }
    if (hasSourceKey_) {
        desc.dwFlags |= DDSD_CKSRCBLT;
        desc.ddckCKSrcBlt = sourceKey_;
    }
    describePixelFormat(layout_, desc.ddpfPixelFormat);
    desc.ddsCaps.dwCaps = role_.caps;
}

HRESULT SurfaceObject::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
    if (!descSizeValid(desc)) return DDERR_INVALIDPARAMS;
    describe(*desc);
    return DD_OK;
}

HRESULT SurfaceObject::GetPixelFormat(LPDDPIXELFORMAT format) {
    if (!format || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
    describePixelFormat(layout_, *format);
    return DD_OK;
}

// The flags and the event handle are ignored. A given rectangle must be non-empty and lie wholly
// on the surface; it is refused, not clipped.
HRESULT SurfaceObject::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE) {
    if (!descSizeValid(desc)) return DDERR_INVALIDPARAMS;
    if (lost()) return DDERR_SURFACELOST;
    if (busy()) return DDERR_SURFACEBUSY;
    RECT area{0, 0, width_, height_};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > width_ || rect->bottom > height_ ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return DDERR_INVALIDRECT;
        area = *rect;
    }
    if (composing_) {
        // The caller may write through the pointer at any time until Unlock(), so readers of the
        // old pixels settle before it is handed out.
        beforeChange();
        // Noted before materialise() changes it: Unlock() looks for a uniform surface only when
        // this lock made the memory.
        const bool heldAsSteps = !materialised_;
        if (!materialise()) return DDERR_OUTOFMEMORY;
        lockMadeMemory_ = heldAsSteps;
    }
    describe(*desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    // Set even when the host asks for a lock without memory, so that lock too has to be ended by
    // Unlock().
    locked_ = true;
    if (host().takeLockWithoutMemory()) {
        desc->lpSurface = nullptr;  // a lock that succeeds and yields no memory
        return DD_OK;
    }
    // With Rgb565 at width 640 the pitch is 1280 + 16 = 1296, so a rectangle at left 10, top 2
    // starts at byte 2 x 1296 + 10 x 2 = 2612.
    desc->lpSurface = memory_.data() + static_cast<std::ptrdiff_t>(area.top) * pitch_ +
                      static_cast<std::ptrdiff_t>(area.left) * bytesPerPixel(layout_);
    return DD_OK;
}

HRESULT SurfaceObject::Unlock(LPRECT) {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    // The caller's writes are finished only now, so this is the first moment the pixels can be
    // tested and perhaps held as a fill again.
    if (lockMadeMemory_) {
        lockMadeMemory_ = false;
        fillIfUniform();
    }
    return DD_OK;
}

HRESULT SurfaceObject::GetDC(HDC* dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (lost()) return DDERR_SURFACELOST;
    if (dcOut_) return DDERR_DCALREADYCREATED;
    if (locked_) return DDERR_SURFACEBUSY;
    if (!dc_) dc_ = createSurfaceDC();  // once: text drawing asks for the context very often
    if (!dc_) return DDERR_OUTOFMEMORY;
    if (composing_) {
        beforeChange();
        if (!materialise()) return DDERR_OUTOFMEMORY;
    }
    // The context is kept between calls but the pixels are not: a flip or dropped memory moves
    // them, so the target is given anew each time, after materialise().
    handOutSurfaceDC(dc_, target());
    dcOut_ = true;
    *dc = dc_;
    return DD_OK;
}

// Accepts only the context GetDC() handed out. It is kept for the next call, and the destructor
// destroys it.
HRESULT SurfaceObject::ReleaseDC(HDC dc) {
    if (!dcOut_) return DDERR_NODC;
    if (dc != dc_) return DDERR_INVALIDPARAMS;
    takeBackSurfaceDC(dc_);
    dcOut_ = false;
    return DD_OK;
}

HRESULT SurfaceObject::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
    if ((flags & ~DDCKEY_COLORSPACE) != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;  // source keys only
    // A null key removes the source key.
    if (!key) {
        hasSourceKey_ = false;
        return DD_OK;
    }
    hasSourceKey_ = true;
    sourceKey_ = *key;
    // Without the colour space flag the key is a single colour, whatever the high value holds: low
    // 0xF81F gives the range 0xF81F to 0xF81F.
    if (!(flags & DDCKEY_COLORSPACE)) sourceKey_.dwColorSpaceHighValue = key->dwColorSpaceLowValue;
    return DD_OK;
}

HRESULT SurfaceObject::GetColorKey(DWORD flags, LPDDCOLORKEY key) {
    if (!key) return DDERR_INVALIDPARAMS;
    if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;
    if (!hasSourceKey_) return DDERR_NOCOLORKEY;
    *key = sourceKey_;
    return DD_OK;
}

HRESULT SurfaceObject::SetClipper(LPDIRECTDRAWCLIPPER clipper) {
    auto* next = static_cast<ClipperObject*>(clipper);
    // The new clipper is referenced before the old one is released, or setting the same clipper
    // again could drop its last reference. Null just detaches.
    if (next) next->AddRef();
    if (clipper_) clipper_->Release();
    clipper_ = next;
    return DD_OK;
}

HRESULT SurfaceObject::GetClipper(LPDIRECTDRAWCLIPPER* clipper) {
    if (!clipper) return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (!clipper_) return DDERR_NOCLIPPERATTACHED;
    clipper_->AddRef();
    *clipper = clipper_;
    return DD_OK;
}

HRESULT SurfaceObject::IsLost() {
    return lost() ? DDERR_SURFACELOST : DD_OK;
}

HRESULT SurfaceObject::Restore() {
    // Front and back are restored as a pair: if either is lost, both get junk. If neither is,
    // their contents stay untouched.
    if (!lost() && !(backBuffer_ && backBuffer_->lost())) return DD_OK;
    const HRESULT why = owner_->restoreStatus();
    if (FAILED(why)) return why;
    if (busy()) return DDERR_SURFACEBUSY;
    // Restored memory comes back, its old contents do not.
    markRestored();
    fillWithJunk();
    if (backBuffer_) {
        backBuffer_->markRestored();
        backBuffer_->fillWithJunk();
    }
    return DD_OK;
}

HRESULT SurfaceObject::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached) {
    if (!caps || !attached) return DDERR_INVALIDPARAMS;
    *attached = nullptr;
    // The request must name DDSCAPS_BACKBUFFER and may add only capabilities the back buffer has;
    // one it lacks means not found.
    if (!backBuffer_ || !(caps->dwCaps & DDSCAPS_BACKBUFFER) ||
        (caps->dwCaps & ~backBuffer_->role_.caps) != 0)
        return DDERR_NOTFOUND;
    backBuffer_->AddRef();
    *attached = backBuffer_;
    return DD_OK;
}

HRESULT SurfaceObject::Flip(LPDIRECTDRAWSURFACE7 targetOverride, DWORD flags) {
    if (!role_.flipChainFront || !backBuffer_) return DDERR_NOTFLIPPABLE;
    if (targetOverride && targetOverride != backBuffer_) return DDERR_INVALIDPARAMS;
    if (lost() || backBuffer_->lost()) return DDERR_SURFACELOST;
    if (!owner_->exclusive()) return DDERR_NOEXCLUSIVEMODE;
    if (busy() || backBuffer_->busy()) return DDERR_SURFACEBUSY;
    int waited = 0;
    // Without DDFLIP_WAIT the first "still drawing" answer ends the call, with nothing swapped
    // yet.
    while (host().takeFlipStillDrawing()) {
        if (!(flags & DDFLIP_WAIT)) return DDERR_WASSTILLDRAWING;
        if (++waited >= flipWaitLimit) break;
    }
    if (composing_) {
        // Steps name their source by surface, not by content, so readers of both buffers must
        // settle before the contents change hands.
        beforeChange();
        backBuffer_->beforeChange();
        swapContent(*backBuffer_);
    } else {
        memory_.swap(backBuffer_->memory_);  // the buffers trade places, as the display's scan-out does
    }
    present(RECT{0, 0, width_, height_});
    return DD_OK;
}

}  // namespace portable
