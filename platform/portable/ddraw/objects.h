// The objects behind the DirectDraw interfaces: the DirectDraw object (cooperative level, display
// mode, the surfaces it made), a surface (its memory, format, colour key, clipper and lost state)
// and a clipper (the window whose client area limits blits).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/portable/ddraw/ddraw.h"
#include "platform/portable/ddraw/surface_memory.h"
#include "platform/portable/gdi/color.h"
#include "platform/portable/hosts/frame_painter.h"
#include "platform/portable/hosts/host.h"

namespace portable {

class DirectDrawObject;
class SurfaceObject;
struct BlitJob;  // blit.cpp

class ClipperObject final : public IDirectDrawClipper {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE SetHWnd(DWORD flags, HWND window) override;
    HRESULT STDMETHODCALLTYPE GetHWnd(HWND* window) override;

    HWND window() const { return window_; }

  private:
    ~ClipperObject() = default;
    ULONG references_ = 1;
    HWND window_ = nullptr;
};

// More steps than this and a surface's content goes to memory (drawn over many times without
// ever being wholly covered).
inline constexpr std::size_t surfaceStepLimit = 32;

// One step drawn onto a surface whose content is held as steps, with the surface it reads.
struct RecordedStep {
    FrameStep step;
    SurfaceObject* source = nullptr;  // Copy: a surface of the same DirectDraw object, in memory
    // Copy, once the source has changed since: the source's pixels as they were (step.source
    // views them).
    std::shared_ptr<const std::vector<std::uint8_t>> snapshot;
};

// What a surface is, fixed at creation.
struct SurfaceRole {
    bool primary = false;  // the visible surface (front buffer of a chain, or the desktop)
    bool flipChainFront = false;
    bool backBuffer = false;  // the implicit back buffer of a chain, owned by its front
    DWORD caps = 0;           // DDSCAPS_* reported by GetSurfaceDesc
};

class SurfaceObject final : public IDirectDrawSurface7 {
  public:
    // A surface of `owner` (which it holds a reference to, unless it is a chain's back buffer).
    static SurfaceObject* create(DirectDrawObject* owner, int width, int height, PixelLayout layout,
                                 const SurfaceRole& role);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                                  DWORD flags, LPDDBLTFX effects) override;
    HRESULT STDMETHODCALLTYPE BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                                      DWORD trans) override;
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 targetOverride, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached) override;
    HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER* clipper) override;
    HRESULT STDMETHODCALLTYPE GetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) override;
    HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT format) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
    HRESULT STDMETHODCALLTYPE IsLost() override;
    HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override;
    HRESULT STDMETHODCALLTYPE Restore() override;
    HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT STDMETHODCALLTYPE Unlock(LPRECT rect) override;

    // ---- for the layer's own use
    PixelTarget target() { return PixelTarget{memory_.data(), width_, height_, pitch_, layout_}; }
    PixelView view() const;
    int width() const { return width_; }
    int height() const { return height_; }
    PixelLayout layout() const { return layout_; }
    bool lost() const;
    bool busy() const { return locked_ || dcOut_; }
    bool hasSourceKey() const { return hasSourceKey_; }
    DDCOLORKEY sourceKey() const { return sourceKey_; }
    ClipperObject* clipper() const { return clipper_; }
    const SurfaceRole& role() const { return role_; }
    void attachBackBuffer(SurfaceObject* back);
    void fillWithJunk();
    void markRestored();
    void present(const RECT& area);  // tells the host the visible surface changed (primary only)

    // ---- content held as steps, under a host that composes frames (surface_steps.cpp)
    // Whether the pixels are in memory (always, under a host that does not compose frames).
    bool inMemory() const { return materialised_; }
    // Before the pixels change or are handed out: surfaces whose steps read them settle first.
    void beforeChange();
    // A surface's pixels are about to change: steps of this one that read them are painted into
    // memory now or, when they are on the screen already, go on reading a copy of the pixels as
    // they were (one copy, made by the first surface that needs it, shared by the others).
    using Snapshot = std::shared_ptr<const std::vector<std::uint8_t>>;
    void sourceChanging(const SurfaceObject* source, Snapshot& snapshot);

  private:
    SurfaceObject(DirectDrawObject* owner, int width, int height, PixelLayout layout,
                  const SurfaceRole& role);
    ~SurfaceObject();
    void describe(DDSURFACEDESC2& desc) const;
    bool materialise();  // false when there is no memory for the pixels
    void dropMemory();
    void resetToJunk();
    bool readsFrom(const SurfaceObject* source) const;
    bool record(const RecordedStep& step);  // false when there is no memory for the step
    // After a lock that made the memory: a display surface left all one value goes back to a fill.
    void fillIfUniform();
    // A blit or fill whose result can be kept as steps; false when it has to go to memory.
    bool recordFill(const RECT& written, DWORD value);
    HRESULT composeBlit(SurfaceObject* src, const RECT& dstRect, const RECT& srcRect, const RECT& written,
                        bool keyed, const DDCOLORKEY& key, bool& done);
    HRESULT carryOut(SurfaceObject* src, BlitJob& job);  // blit.cpp
    void frameSteps(std::vector<FrameStep>& out) const;
    void swapContent(SurfaceObject& other);

    DirectDrawObject* owner_;
    ULONG references_ = 1;
    int width_;
    int height_;
    int pitch_;
    PixelLayout layout_;
    SurfaceRole role_;
    SurfaceBytes memory_;                  // pitch x height bytes; swapped with the back buffer's on a flip
    SurfaceObject* backBuffer_ = nullptr;  // a chain front's back buffer (owned)
    std::uint32_t lossBaseline_ = 0;       // the host's loss count when made or last restored
    std::uint32_t modeBaseline_ = 0;       // the owner's mode generation likewise
    bool locked_ = false;
    HDC dc_ = nullptr;    // made at the first GetDC, kept until the surface goes
    bool dcOut_ = false;  // handed out and not yet given back
    bool hasSourceKey_ = false;
    DDCOLORKEY sourceKey_{0, 0};
    ClipperObject* clipper_ = nullptr;

    // Content held as steps (under a host that composes frames; fixed when the surface is made).
    bool composing_ = false;
    bool materialised_ = true;  // memory_ holds the pixels; otherwise steps_ make them
    // The content reached the screen: when a source changes, its steps read a copy of the source
    // instead of the content being painted into memory.
    bool shown_ = false;
    bool lockMadeMemory_ = false;  // the lock now held made the memory for content held as steps
    std::vector<RecordedStep> steps_;
    std::uint64_t id_ = 0;       // unique among the process's surfaces
    std::uint64_t version_ = 0;  // grows whenever the pixels may change
    mutable std::vector<FrameStep> presentSteps_;
    mutable PaintScratch scratch_;
};

class DirectDrawObject final : public IDirectDraw7 {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper,
                                            IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface,
                                            IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2 desc) override;
    HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() override;
    HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override;
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                             DWORD flags) override;
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;

    // ---- for surfaces
    void adopt(SurfaceObject* surface);
    void forget(SurfaceObject* surface);
    void sourceChanging(const SurfaceObject* source);  // tells every other surface
    // A copy of `pixels` for steps that go on reading them; buffers no step reads any more are
    // used again, so that the copy a frame makes allocates nothing once warm. Null without memory.
    std::shared_ptr<const std::vector<std::uint8_t>> snapshotOf(const SurfaceBytes& pixels);
    std::uint32_t modeGeneration() const { return modeGeneration_; }
    bool foreignModeChanged();
    bool exclusive() const { return level_ == Level::Exclusive; }
    HRESULT restoreStatus();  // why surfaces cannot be restored now, or DD_OK

    DirectDrawObject();

  private:
    enum class Level : std::uint8_t { None, Normal, Exclusive };
    ~DirectDrawObject();
    void giveUpExclusive();
    HRESULT createPrimary(const DDSURFACEDESC2& desc, DWORD caps, SurfaceObject** made);
    HRESULT createOffscreen(const DDSURFACEDESC2& desc, DWORD caps, SurfaceObject** made);

    ULONG references_ = 1;
    Level level_ = Level::None;
    HWND window_ = nullptr;
    bool modeSet_ = false;               // this object changed the display mode
    std::uint32_t modeGeneration_ = 0;   // grows with every mode this object sets
    std::uint32_t foreignBaseline_ = 0;  // the host's foreign-change count at the last own set-up
    std::vector<SurfaceObject*> surfaces_;
    SurfaceObject* primary_ = nullptr;
    std::vector<std::shared_ptr<std::vector<std::uint8_t>>> snapshots_;  // see snapshotOf
};

// The pixel layout a DDPIXELFORMAT describes; false when the layer has none for it.
bool layoutFromPixelFormat(const DDPIXELFORMAT& format, PixelLayout& layout);
void describePixelFormat(PixelLayout layout, DDPIXELFORMAT& format);
// Bytes per row of a surface: wider than width x bytes per pixel, so code that ignores the pitch
// shows at once.
int paddedPitch(int width, PixelLayout layout);

}  // namespace portable
