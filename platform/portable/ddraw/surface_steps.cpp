// Surface content held as the steps drawn onto it, under a host that composes frames itself.
//
// A blit or fill onto such a surface is kept as a step that reads its source's memory, and a
// blit from one such surface onto another passes the source's steps on, moved to where they
// land. The primary surface thus holds the frame as "the work surface stretched over the whole
// display, then two keyed captions", which the host paints straight into the window (or draws
// on the GPU) when the frame is presented; no display-sized memory is filled on the way.
//
// Memory comes only when something needs the pixels themselves: a lock, a device context, a
// blit the steps cannot express (keyed or stretched from a surface held as steps, or onto a
// surface whose memory is in use). A step that wholly covers a surface lets its memory go again.
//
// Steps read their sources when the frame is painted, so a source must not change under them:
// before a surface's pixels change (or are handed out), the surfaces whose steps read them are
// painted into memory. A surface whose content already reached the screen is not (that would be
// a display-sized paint every frame): its steps go on reading a copy of the source's pixels as
// they were, one copy of the source's size shared by all such surfaces.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/portable/ddraw/objects.h"

namespace portable {

namespace {

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool rectEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Moved by (dx, dy), kept inside what a LONG holds (a destination may reach far off a surface).
RECT moved(const RECT& r, LONG dx, LONG dy) {
    auto add = [](LONG v, LONG d) {
        return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(v) + d, -0x7FFFFFFFLL, 0x7FFFFFFFLL));
    };
    return RECT{add(r.left, dx), add(r.top, dy), add(r.right, dx), add(r.bottom, dy)};
}

}  // namespace

void DirectDrawObject::sourceChanging(const SurfaceObject* source) {
    SurfaceObject::Snapshot snapshot;
    for (SurfaceObject* surface : surfaces_)
        if (surface != source) surface->sourceChanging(source, snapshot);
}

std::shared_ptr<const std::vector<std::uint8_t>> DirectDrawObject::snapshotOf(const SurfaceBytes& pixels) {
    constexpr std::size_t keptBuffers = 4;  // a front, a back, a windowed back: a few frames' worth
    try {
        for (auto& buffer : snapshots_) {
            if (buffer.use_count() != 1) continue;  // steps still read it
            buffer->assign(pixels.begin(), pixels.end());
            return buffer;
        }
        auto buffer = std::make_shared<std::vector<std::uint8_t>>(pixels.begin(), pixels.end());
        if (snapshots_.size() < keptBuffers) snapshots_.push_back(buffer);
        return buffer;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void SurfaceObject::beforeChange() {
    ++version_;
    owner_->sourceChanging(this);
}

bool SurfaceObject::readsFrom(const SurfaceObject* source) const {
    for (const RecordedStep& r : steps_)
        if (r.source == source) return true;
    return false;
}

void SurfaceObject::sourceChanging(const SurfaceObject* source, Snapshot& snapshot) {
    if (materialised_ || !readsFrom(source)) return;
    ++version_;
    // Content on its way to the screen is painted now. Content already shown (the front buffer,
    // the frame before it in the back buffer, a windowed back surface) is kept as it is: a flip
    // or a blit of it again must show that picture, and painting it would cost a display-sized
    // copy every frame where a copy of the (small) source costs one of the source's size.
    if (!shown_ && materialise()) return;
    if (!snapshot) snapshot = owner_->snapshotOf(source->memory_);
    if (!snapshot) {
        resetToJunk();  // no memory for either: the content is lost, as surface memory can be
        return;
    }
    for (RecordedStep& r : steps_) {
        if (r.source != source) continue;
        r.snapshot = snapshot;
        r.step.source = source->view();
        r.step.source.pixels = snapshot->data();
        r.source = nullptr;
    }
}

void SurfaceObject::resetToJunk() {
    dropMemory();
    RecordedStep junk;
    junk.step.kind = FrameStep::Kind::Junk;
    junk.step.clip = RECT{0, 0, width_, height_};
    junk.step.dstRect = junk.step.clip;
    steps_.clear();
    steps_.push_back(junk);  // into the capacity made with the surface: nothing is allocated
    shown_ = false;
}

void SurfaceObject::dropMemory() {
    SurfaceBytes().swap(memory_);  // gives the memory back, not only its contents
    materialised_ = false;
}

void SurfaceObject::frameSteps(std::vector<FrameStep>& out) const {
    out.clear();  // its capacity, made with the surface, holds every step there can be
    if (materialised_) {
        FrameStep whole;
        whole.kind = FrameStep::Kind::Copy;
        whole.clip = RECT{0, 0, width_, height_};
        whole.dstRect = whole.clip;
        whole.srcRect = whole.clip;
        whole.source = view();
        whole.sourceId = id_;
        whole.sourceVersion = version_;
        out.push_back(whole);
        return;
    }
    for (const RecordedStep& r : steps_) {
        out.push_back(r.step);
        if (r.source) out.back().source = r.source->view();  // a snapshot's view is in the step already
    }
}

bool SurfaceObject::materialise() {
    if (materialised_) return true;
    SurfaceBytes memory;
    try {
        memory.resize(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_));
    } catch (const std::bad_alloc&) {
        return false;
    }
    frameSteps(presentSteps_);
    ComposedFrame frame;
    frame.width = width_;
    frame.height = height_;
    frame.layout = layout_;
    frame.palette = layout_ == PixelLayout::Palette8 ? defaultPalette() : nullptr;
    frame.steps = presentSteps_.data();
    frame.stepCount = presentSteps_.size();
    PaintTarget target;
    target.pixels = memory.data();
    target.width = width_;
    target.height = height_;
    target.pitch = pitch_;
    target.layout = layout_;
    target.place = RECT{0, 0, width_, height_};
    paintFrame(frame, target.place, target, scratch_);
    memory_.swap(memory);
    steps_.clear();
    materialised_ = true;
    return true;
}

bool SurfaceObject::record(const RecordedStep& r) {
    const RECT whole{0, 0, width_, height_};
    if (r.step.opaque()) {
        // Steps the new one hides wholly are gone for good.
        steps_.erase(std::remove_if(steps_.begin(), steps_.end(),
                                    [&r](const RecordedStep& old) { return contains(r.step.clip, old.step.clip); }),
                     steps_.end());
        if (materialised_ && contains(r.step.clip, whole)) dropMemory();
    }
    try {
        steps_.push_back(r);
    } catch (const std::bad_alloc&) {
        return false;
    }
    shown_ = false;
    if (steps_.size() > surfaceStepLimit) materialise();  // stays as steps when there is no memory for it
    return true;
}

void SurfaceObject::fillIfUniform() {
    // The program clears a display surface by locking it whole and setting every byte; that
    // content is held as a fill again, so that a display-sized surface keeps no memory (two at
    // 4K are 66 MB) for pixels that are all one value. Only display surfaces: they are locked at
    // set-up and then drawn onto by blits, where a surface locked every frame would make its
    // memory again each time.
    if (!(role_.primary || role_.backBuffer) || !materialised_ || width_ <= 0 || height_ <= 0) return;
    const int bytes = bytesPerPixel(layout_);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(bytes);
    const std::uint8_t* const first = memory_.data();
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = first + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_);
        // Each pixel the same as the one before it, the first the same as the first row's, and
        // the bytes past the pixels zero, as memory made from steps has them.
        if (std::memcmp(row, row + bytes, rowBytes - static_cast<std::size_t>(bytes)) != 0) return;
        if (y > 0 && std::memcmp(row, first, static_cast<std::size_t>(bytes)) != 0) return;
        if (std::any_of(row + rowBytes, row + pitch_, [](std::uint8_t b) { return b != 0; })) return;
    }
    DWORD value = 0;
    std::memcpy(&value, first, static_cast<std::size_t>(bytes));  // as the painter reads a pixel
    recordFill(RECT{0, 0, width_, height_}, value);  // lets the memory go; it stays if the step cannot be kept
}

bool SurfaceObject::recordFill(const RECT& written, DWORD value) {
    if (materialised_ && !contains(written, RECT{0, 0, width_, height_})) return false;
    RecordedStep fill;
    fill.step.kind = FrameStep::Kind::Fill;
    fill.step.clip = written;
    fill.step.dstRect = written;
    fill.step.fillValue = value;
    return record(fill);
}

HRESULT SurfaceObject::composeBlit(SurfaceObject* src, const RECT& dstRect, const RECT& srcRect, const RECT& written,
                                   bool keyed, const DDCOLORKEY& key, bool& done) {
    done = false;
    if (src == this || src->owner_ != owner_) {
        if (!src->materialise() || !materialise()) return DDERR_OUTOFMEMORY;
        return DD_OK;  // the memory blit does it
    }
    // In 64 bits: a clipped destination rectangle may reach far off the surface.
    const bool unscaled =
        static_cast<long long>(dstRect.right) - dstRect.left == static_cast<long long>(srcRect.right) - srcRect.left &&
        static_cast<long long>(dstRect.bottom) - dstRect.top == static_cast<long long>(srcRect.bottom) - srcRect.top;
    const bool covers = !keyed && contains(written, RECT{0, 0, width_, height_});
    if (!src->materialised_) {
        if ((materialised_ && !covers) || keyed || !unscaled) {
            if (!src->materialise()) return DDERR_OUTOFMEMORY;
        } else {
            // The source's steps, moved to where its rectangle lands and cut to what is written.
            const LONG dx = dstRect.left - srcRect.left, dy = dstRect.top - srcRect.top;
            const RECT visible = intersect(written, moved(srcRect, dx, dy));
            if (covers && materialised_) dropMemory();
            for (RecordedStep r : src->steps_) {  // src is never this
                r.step.clip = intersect(moved(r.step.clip, dx, dy), visible);
                if (rectEmpty(r.step.clip)) continue;
                r.step.dstRect = moved(r.step.dstRect, dx, dy);
                if (!record(r)) return DDERR_OUTOFMEMORY;
            }
            // What a primary surface is given is on the screen now, and so is the surface it came from.
            if (role_.primary) src->shown_ = true;
            done = true;
            return DD_OK;
        }
    }
    if (materialised_ && !covers) return DD_OK;  // partly over memory: the memory blit does it
    RecordedStep copy;
    copy.source = src;
    copy.step.kind = FrameStep::Kind::Copy;
    copy.step.clip = written;
    copy.step.dstRect = dstRect;
    copy.step.srcRect = srcRect;
    copy.step.sourceId = src->id_;
    copy.step.sourceVersion = src->version_;
    copy.step.keyed = keyed;
    copy.step.keyLow = key.dwColorSpaceLowValue;
    copy.step.keyHigh = key.dwColorSpaceHighValue;
    if (!record(copy)) return DDERR_OUTOFMEMORY;
    done = true;
    return DD_OK;
}

void SurfaceObject::swapContent(SurfaceObject& other) {
    memory_.swap(other.memory_);
    steps_.swap(other.steps_);
    std::swap(materialised_, other.materialised_);
    // What the front held was on the screen until now, and what it holds now is about to be.
    std::swap(shown_, other.shown_);
    shown_ = true;
}

}  // namespace portable
