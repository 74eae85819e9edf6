// The headless host: an in-memory display with a virtual clock, scripted input and faults,
// capture of presented frames and recorded modal boxes.
#include "platform/portable/hosts/headless/headless.h"

#include <algorithm>
#include <iterator>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

#include "platform/portable/gdi/color.h"
#include "platform/portable/user/user.h"

namespace portable {

namespace {

// Callers give times in milliseconds, but the clock and the script count 64-bit microseconds, so
// an item at 1500 ms is stored as 1,500,000.
constexpr std::uint64_t microsecondsPerMs = 1000;

// Read from the steady clock, which is never set back, so the difference of two readings cannot go
// negative. A single reading means nothing by itself.
std::uint64_t steadyNanoseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

bool sameMode(const DisplayMode& a, const DisplayMode& b) {
    return a == b;
}

// Rows of `area` of a view as 8-bit red, green, blue, one loop per layout so that the layout's
// decoding is settled outside the pixels.
template <PixelLayout Layout>
void convertRowsOf(const PixelView& view, const RECT& area, std::uint8_t* out) {
    // Bytes per source pixel, fixed at compile time; both 32-bit layouts fall through to 4.
    constexpr int bpp = Layout == PixelLayout::Palette8                                    ? 1
                        : (Layout == PixelLayout::Rgb555 || Layout == PixelLayout::Rgb565) ? 2
                        : Layout == PixelLayout::Rgb888                                    ? 3
                                                                                           : 4;
    // A view without a palette of its own is shown through the default one. Only the Palette8 form
    // reads it.
    const std::uint32_t* palette = view.palette ? view.palette : defaultPalette();
    for (LONG y = area.top; y < area.bottom; ++y) {
        // Each row start is worked out from the pitch, since source rows may be padded, while
        // `out` simply runs on: the output is packed with no gaps. The product is formed in
        // ptrdiff_t so that a large surface does not overflow int.
        const std::uint8_t* in = view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch +
                                 static_cast<std::ptrdiff_t>(area.left) * bpp;
        for (LONG x = area.left; x < area.right; ++x, in += bpp, out += 3) {
            std::uint32_t rgb;
            if constexpr (Layout == PixelLayout::Palette8)
                rgb = palette[*in];
            else
                rgb = rgbFromNative(Layout, readNative(in, bpp));
            out[0] = static_cast<std::uint8_t>(rgb >> 16);
            out[1] = static_cast<std::uint8_t>(rgb >> 8);
            out[2] = static_cast<std::uint8_t>(rgb);
        }
    }
}

// Picks the loop for the view's layout once per call. Nothing is clipped here: `area` must lie
// inside the view and `out` must hold three bytes for each of its pixels, which frameOf sees to.
// An empty area writes nothing.
void convertRows(const PixelView& view, const RECT& area, std::uint8_t* out) {
    switch (view.layout) {
        case PixelLayout::Palette8:
            convertRowsOf<PixelLayout::Palette8>(view, area, out);
            break;
        case PixelLayout::Rgb555:
            convertRowsOf<PixelLayout::Rgb555>(view, area, out);
            break;
        case PixelLayout::Rgb565:
            convertRowsOf<PixelLayout::Rgb565>(view, area, out);
            break;
        case PixelLayout::Rgb888:
            convertRowsOf<PixelLayout::Rgb888>(view, area, out);
            break;
        case PixelLayout::Xrgb8888:
            convertRowsOf<PixelLayout::Xrgb8888>(view, area, out);
            break;
        case PixelLayout::Xbgr8888:
            convertRowsOf<PixelLayout::Xbgr8888>(view, area, out);
            break;
    }
}

// The factories below only describe a fault and fill in the fields its kind uses. Nothing happens
// until scheduleFault has queued it and applyFault runs it at its time.
HeadlessFault faultOf(HeadlessFault::Kind kind) {
    HeadlessFault f;
    f.kind = kind;
    return f;
}

}  // namespace

// ---- faults

HeadlessFault HeadlessFault::loseSurfaces() {
    return faultOf(Kind::LoseSurfaces);
}
HeadlessFault HeadlessFault::changeModeElsewhere(const DisplayMode& mode) {
    HeadlessFault f = faultOf(Kind::ChangeModeElsewhere);
    f.mode = mode;
    return f;
}
HeadlessFault HeadlessFault::changeDesktop(const DisplayMode& mode) {
    HeadlessFault f = faultOf(Kind::ChangeDesktop);
    f.mode = mode;
    return f;
}
// The duration counts from the moment the fault is scheduled for, not from when the host gets
// round to applying it.
HeadlessFault HeadlessFault::holdDisplay(DWORD durationMs) {
    HeadlessFault f = faultOf(Kind::HoldDisplay);
    f.durationMs = durationMs;
    return f;
}
HeadlessFault HeadlessFault::refuseMode(const DisplayMode& mode) {
    HeadlessFault f = faultOf(Kind::RefuseMode);
    f.mode = mode;
    return f;
}
HeadlessFault HeadlessFault::allowMode(const DisplayMode& mode) {
    HeadlessFault f = faultOf(Kind::AllowMode);
    f.mode = mode;
    return f;
}
HeadlessFault HeadlessFault::refuseWindowed() {
    return faultOf(Kind::RefuseWindowed);
}
HeadlessFault HeadlessFault::allowWindowed() {
    return faultOf(Kind::AllowWindowed);
}
HeadlessFault HeadlessFault::refuseSurfaceKind(SurfaceKind kind) {
    HeadlessFault f = faultOf(Kind::RefuseSurfaceKind);
    f.surfaceKind = kind;
    return f;
}
HeadlessFault HeadlessFault::allowSurfaceKind(SurfaceKind kind) {
    HeadlessFault f = faultOf(Kind::AllowSurfaceKind);
    f.surfaceKind = kind;
    return f;
}
HeadlessFault HeadlessFault::lockWithoutMemory(int count) {
    HeadlessFault f = faultOf(Kind::LockWithoutMemory);
    f.count = count;
    return f;
}
HeadlessFault HeadlessFault::flipStillDrawing(int count) {
    HeadlessFault f = faultOf(Kind::FlipStillDrawing);
    f.count = count;
    return f;
}

// Gives 0x00RRGGBB. A point outside the frame gives 0, which cannot be told from a black pixel.
std::uint32_t CapturedFrame::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Rows are packed, so pixel (1, 2) of a frame 4 wide starts at byte (2 * 4 + 1) * 3 = 27.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return (static_cast<std::uint32_t>(rgb[at]) << 16) | (static_cast<std::uint32_t>(rgb[at + 1]) << 8) |
           rgb[at + 2];
}

// ---- construction and script

HeadlessHost::HeadlessHost(HeadlessConfig config)
    : config_(std::move(config)),
      realStartNs_(steadyNanoseconds()),
      current_(config_.desktop),
      desktop_(config_.desktop),
      cursor_(config_.cursor) {
    // TAVRELLE_PRESENT=steps runs any program or test on the display that composes frames,
    // TAVRELLE_PRESENT=memory on the one whose surfaces are all in memory.
    const char* road = std::getenv("TAVRELLE_PRESENT");
    // The variable overrides what the caller's configuration asked for; when it is unset or holds
    // another value, the configuration stands.
    if (road && std::strcmp(road, "steps") == 0) config_.composeFrames = true;
    if (road && std::strcmp(road, "memory") == 0) config_.composeFrames = false;
    // An endAtMs of 0 means that no end is scripted.
    if (config_.endAtMs != 0) {
        // The end of the run comes after everything else scripted for the same moment.
        Scheduled end;
        end.atUs = static_cast<std::uint64_t>(config_.endAtMs) * microsecondsPerMs;
        end.order = std::numeric_limits<std::uint64_t>::max();
        end.event.kind = HostEvent::Kind::Quit;
        // The end can go straight into the sorted script because nothing else is in it yet; items
        // scheduled later are merged around it.
        script_.push_back(end);
    }
}

// Events and faults draw on one order counter, so items for the same millisecond are applied in
// the order they were scheduled, whichever kind they are. An item for a time already past is
// applied at the next catchUp.
void HeadlessHost::schedule(DWORD atMs, const HostEvent& event) {
    Scheduled item;
    item.atUs = static_cast<std::uint64_t>(atMs) * microsecondsPerMs;
    item.order = nextOrder_++;
    item.event = event;
    incoming_.push_back(item);
}

void HeadlessHost::scheduleFault(DWORD atMs, const HeadlessFault& fault) {
    Scheduled item;
    item.atUs = static_cast<std::uint64_t>(atMs) * microsecondsPerMs;
    item.order = nextOrder_++;
    item.isFault = true;
    item.fault = fault;
    incoming_.push_back(item);
}

// New items wait unsorted until the script is next read, then are sorted once and merged in: a
// long script loads in n log n whatever the order its items come in.
void HeadlessHost::mergeIncoming() {
    if (incoming_.empty()) return;
    // Time decides first, then the order number. Both the sort and the merges below must use this
    // same ordering, or catchUp would stop at a later item while an earlier one waits behind it.
    const auto earlier = [](const Scheduled& a, const Scheduled& b) {
        return a.atUs != b.atUs ? a.atUs < b.atUs : a.order < b.order;
    };
    std::sort(incoming_.begin(), incoming_.end(), earlier);
    // Three ways in, cheapest first. A batch that starts no earlier than the script's last item is
    // appended. A batch under a sixteenth of the script is inserted item by item: 10 items into
    // 200 are (160 < 200), 20 are not (320). Anything else is merged in one walk over both.
    if (script_.empty() || !earlier(incoming_.front(), script_.back())) {
        script_.insert(script_.end(), incoming_.begin(), incoming_.end());
    } else if (incoming_.size() * 16 < script_.size()) {
        // A few items scheduled while the run goes on (mostly for now, near the front): each one
        // goes in at its place without moving the rest of a long script.
        for (const Scheduled& item : incoming_)
            script_.insert(std::upper_bound(script_.begin(), script_.end(), item, earlier), item);
    } else {
        std::deque<Scheduled> merged;
        std::merge(script_.begin(), script_.end(), incoming_.begin(), incoming_.end(), std::back_inserter(merged),
                   earlier);
        script_.swap(merged);
    }
    incoming_.clear();
}

// Unlike the end set by endAtMs, this quit takes an ordinary order number, so items scheduled
// after it for the same millisecond are delivered after it.
void HeadlessHost::scheduleQuit(DWORD atMs) {
    HostEvent quit;
    quit.kind = HostEvent::Kind::Quit;
    schedule(atMs, quit);
}

// Brings the host's state up to the present: every item due by now is applied in script order. The
// queries below call it first, so that a fault already due shows in their answers.
void HeadlessHost::catchUp() {
    mergeIncoming();
    const std::uint64_t now = clockUs();
    // Items applied schedule nothing new, so each due item can be taken off the front first.
    while (!script_.empty() && script_.front().atUs <= now) {
        // Copied, because pop_front destroys the element that front() refers to.
        const Scheduled item = script_.front();
        script_.pop_front();
        apply(item);
    }
}

// Faults change the host's state at once, while events wait in pending_ for pollEvent. The cursor
// moves when a mouse event falls due, not when the program reads it, and it moves even if the menu
// bar then takes the event.
void HeadlessHost::apply(const Scheduled& item) {
    if (item.isFault) {
        applyFault(item.fault, item.atUs);
        return;
    }
    const HostEvent& e = item.event;
    switch (e.kind) {
        case HostEvent::Kind::MouseDown:
        case HostEvent::Kind::MouseUp:
        case HostEvent::Kind::MouseMove:
            cursor_.x = e.x;
            cursor_.y = e.y;
            break;
        default:
            break;
    }
    if (takenByMenu(e)) return;
    pending_.push_back(e);
}

// Input while the menu bar has the keyboard goes to the bar, and so do the releases of what was
// pressed there.
bool HeadlessHost::takenByMenu(const HostEvent& e) {
    // Removes the entry it finds, so one press swallows one release. An id that is not listed was
    // pressed while the bar was closed, and its release goes on to the program.
    auto takeRelease = [](std::vector<int>& taken, int id) {
        auto it = std::find(taken.begin(), taken.end(), id);
        if (it == taken.end()) return false;
        taken.erase(it);
        return true;
    };
    switch (e.kind) {
        // Releases are looked up without asking whether the bar is still open, because the press
        // may have closed it: Escape down closes the bar, and the Escape up that follows must
        // still be kept from the program.
        case HostEvent::Kind::KeyUp: return takeRelease(keysTakenByMenu_, e.virtualKey);
        case HostEvent::Kind::MouseUp: return takeRelease(buttonsTakenByMenu_, e.button);
        case HostEvent::Kind::KeyDown:
            if (!menuOpen_) return false;
            // A held key may repeat its KeyDown but is released once. A second entry would stay
            // behind and swallow the release of a later, unrelated press.
            if (std::find(keysTakenByMenu_.begin(), keysTakenByMenu_.end(), e.virtualKey) == keysTakenByMenu_.end())
                keysTakenByMenu_.push_back(e.virtualKey);
            // These keys close the bar only after being recorded above, so their releases are
            // still taken.
            if (e.virtualKey == VK_ESCAPE || e.virtualKey == VK_MENU || e.virtualKey == VK_F10) menuOpen_ = false;
            return true;
        case HostEvent::Kind::MouseDown:
            if (!menuOpen_) return false;
            // Any button press closes the bar, wherever it lands, and the press itself does not
            // reach the program.
            buttonsTakenByMenu_.push_back(e.button);
            menuOpen_ = false;
            return true;
        default: return false;
    }
}

void HeadlessHost::applyFault(const HeadlessFault& fault, std::uint64_t atUs) {
    switch (fault.kind) {
        case HeadlessFault::Kind::LoseSurfaces:
            // The count only grows, so a loss shows as a difference from an earlier reading of
            // displayLossCount.
            ++lossCount_;
            break;
        case HeadlessFault::Kind::ChangeModeElsewhere:
            // Whatever was shown is gone; with no full-screen program the new mode is the desktop's.
            current_ = fault.mode;
            // With a full-screen mode set, desktop_ keeps its old value, and restoreDisplayMode
            // goes back to that rather than to the foreign mode.
            if (!modeSet_) desktop_ = fault.mode;
            ++foreignChanges_;
            ++lossCount_;
            break;
        case HeadlessFault::Kind::ChangeDesktop:
            // The program's own full-screen mode, if any, is gone with the old desktop.
            current_ = desktop_ = fault.mode;
            // With the flag cleared, a later ChangeModeElsewhere counts as a change of the desktop
            // again.
            modeSet_ = false;
            ++foreignChanges_;
            ++lossCount_;
            break;
        case HeadlessFault::Kind::HoldDisplay:
            // The later end wins, so holds that overlap never shorten each other: one at 100 ms
            // for 50 ends at 150, and another at 110 for 20 would end at 130 and changes nothing.
            heldUntilUs_ = std::max(heldUntilUs_,
                                    atUs + static_cast<std::uint64_t>(fault.durationMs) * microsecondsPerMs);
            ++lossCount_;
            break;
        case HeadlessFault::Kind::RefuseMode:
            // A mode is listed once however often it is refused.
            if (!modeRefused(fault.mode)) refusedModes_.push_back(fault.mode);
            break;
        case HeadlessFault::Kind::AllowMode:
            // Allowing a mode that was not refused leaves the list as it is.
            refusedModes_.erase(std::remove_if(refusedModes_.begin(), refusedModes_.end(),
                                               [&](const DisplayMode& m) { return sameMode(m, fault.mode); }),
                                refusedModes_.end());
            break;
        case HeadlessFault::Kind::RefuseWindowed:
            windowedRefused_ = true;
            break;
        case HeadlessFault::Kind::AllowWindowed:
            windowedRefused_ = false;
            break;
        case HeadlessFault::Kind::RefuseSurfaceKind:
            if (std::find(refusedKinds_.begin(), refusedKinds_.end(), fault.surfaceKind) ==
                refusedKinds_.end())
                refusedKinds_.push_back(fault.surfaceKind);
            break;
        case HeadlessFault::Kind::AllowSurfaceKind:
            refusedKinds_.erase(std::remove(refusedKinds_.begin(), refusedKinds_.end(), fault.surfaceKind),
                                refusedKinds_.end());
            break;
        case HeadlessFault::Kind::LockWithoutMemory:
            // Counts add up across faults, and a negative one adds nothing, so the counter cannot
            // fall below zero here.
            locksWithoutMemory_ += std::max(fault.count, 0);
            break;
        case HeadlessFault::Kind::FlipStillDrawing:
            stillDrawingFlips_ += std::max(fault.count, 0);
            break;
    }
}

bool HeadlessHost::modeRefused(const DisplayMode& mode) const {
    return std::any_of(refusedModes_.begin(), refusedModes_.end(),
                       [&](const DisplayMode& m) { return sameMode(m, mode); });
}

// ---- clock

std::uint64_t HeadlessHost::clockUs() {
    // Real time runs from the host's construction. Virtual time stands still until advanceClock,
    // sleep or waitEvent moves it, which makes a run repeatable whatever the machine's speed.
    if (config_.followRealClock) return (steadyNanoseconds() - realStartNs_) / 1000;
    return virtualUs_;
}

DWORD HeadlessHost::now() {
    // The cast wraps to 0 after 2^32 ms, about 49.7 days; clockUs keeps the full value, and the
    // script is compared with that.
    return static_cast<DWORD>(clockUs() / microsecondsPerMs);
}

void HeadlessHost::advanceClock(DWORD ms) {
    // On the real clock `ms` is ignored, and the call only applies what has fallen due.
    if (!config_.followRealClock) virtualUs_ += static_cast<std::uint64_t>(ms) * microsecondsPerMs;
    catchUp();
}

void HeadlessHost::setSleepFree(bool free) {
    sleepFree_ = free;
}

LONGLONG HeadlessHost::counterFrequency() {
    return 1'000'000;
}  // ticks are microseconds
LONGLONG HeadlessHost::counterTicks() {
    return static_cast<LONGLONG>(clockUs());
}
DWORD HeadlessHost::milliseconds() {
    return now();
}

void HeadlessHost::sleep(DWORD ms) {
    // With free sleeps neither the clock nor the script moves, on either clock, so a loop that
    // only sleeps makes no progress through the script.
    if (sleepFree_) return;
    if (config_.followRealClock)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        virtualUs_ += static_cast<std::uint64_t>(ms) * microsecondsPerMs;
    // Everything that fell due during the sleep is applied together after it, when the clock
    // already shows the end of the sleep.
    catchUp();
}

// ---- display

DisplayMode HeadlessHost::desktopMode() {
    catchUp();
    // This is the mode the display is in now: after a successful setDisplayMode it is the
    // program's mode, not desktop_.
    return current_;
}

// The desktop's mode is added when the configured list lacks it, so it can be asked for like the
// others. Refused modes stay listed; the refusal shows only when setDisplayMode tries one.
std::vector<DisplayMode> HeadlessHost::displayModes() {
    std::vector<DisplayMode> modes = config_.fullScreenModes;
    if (std::none_of(modes.begin(), modes.end(), [&](const DisplayMode& m) { return sameMode(m, desktop_); }))
        modes.push_back(desktop_);
    return modes;
}

bool HeadlessHost::setDisplayMode(const DisplayMode& mode) {
    catchUp();
    // Every failure returns before any state is changed, so the display stays in the mode it had.
    if (displayHeldElsewhere() || modeRefused(mode)) return false;
    const std::vector<DisplayMode> modes = displayModes();
    if (std::none_of(modes.begin(), modes.end(), [&](const DisplayMode& m) { return sameMode(m, mode); }))
        return false;
    // desktop_ is left alone, as it is what restoreDisplayMode returns to.
    current_ = mode;
    modeSet_ = true;
    return true;
}

// Going back is the program's own doing, so neither the loss count nor the foreign change count
// moves.
void HeadlessHost::restoreDisplayMode() {
    current_ = desktop_;
    modeSet_ = false;
}

std::uint32_t HeadlessHost::displayLossCount() {
    catchUp();
    return lossCount_;
}

std::uint32_t HeadlessHost::foreignModeChangeCount() {
    catchUp();
    return foreignChanges_;
}

bool HeadlessHost::displayHeldElsewhere() {
    catchUp();
    // The end is exclusive: a display held until 150 ms is free at exactly 150 ms.
    return clockUs() < heldUntilUs_;
}

bool HeadlessHost::windowedDisplayAllowed() {
    catchUp();
    return !windowedRefused_;
}

// Only the kind decides; the size is ignored.
bool HeadlessHost::surfaceAllowed(SurfaceKind kind, int, int) {
    catchUp();
    return std::find(refusedKinds_.begin(), refusedKinds_.end(), kind) == refusedKinds_.end();
}

// Each call that returns true uses up one scripted failure: after a count of 2, two calls report
// it and the third does not. takeFlipStillDrawing works the same way on its own counter.
bool HeadlessHost::takeLockWithoutMemory() {
    catchUp();
    if (locksWithoutMemory_ == 0) return false;
    --locksWithoutMemory_;
    return true;
}

bool HeadlessHost::takeFlipStillDrawing() {
    catchUp();
    if (stillDrawingFlips_ == 0) return false;
    --stillDrawingFlips_;
    return true;
}

void HeadlessHost::present(const PixelView& primary, const RECT& area, bool fullScreen) {
    // Every present takes a number, even one that is not captured, so gaps in the captured indexes
    // show which were passed over.
    const std::uint64_t index = presents_++;
    if (!frameCallback_ && config_.keepLastFrames == 0) return;  // nobody looks: skip the conversion
    // The display shows the frame whatever happens to the copy: a copy that cannot be had is
    // counted, never thrown into the program.
    try {
        capture(primary, area, fullScreen, index);
    } catch (const std::bad_alloc&) {
        ++lostCaptures_;
    }
}

bool HeadlessHost::composesFrames() {
    return config_.composeFrames;
}

// Paints the steps into screen_ and hands the result to present as if it were an ordinary surface
// in memory, so both kinds of display share one capture path.
void HeadlessHost::presentFrame(const ComposedFrame& primary, const RECT& area, bool fullScreen) {
    ++composedPresents_;
    const int pitch = primary.width * bytesPerPixel(primary.layout);
    const std::size_t size = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(primary.height);
    bool painted = true;
    try {
        // A buffer of the right size is kept with its pixels, because paintFrame writes only
        // inside `area` and the rest must still show the earlier frames. A change of size starts
        // again from zeros.
        if (screen_.size() != size) screen_.assign(size, 0);
    } catch (const std::bad_alloc&) {
        // Swapping with an empty vector gives the memory back, which clear() would not have to do,
        // and the size of 0 makes the next frame try again.
        std::vector<std::uint8_t>().swap(screen_);
        painted = false;
    }
    if (!painted) {
        // No memory for the display's pixels: the present still counts, its capture is lost.
        ++lostCaptures_;
        // The empty view still moves the present index on; a frame captured from it is 0 by 0 and
        // reads no pixels.
        present(PixelView{}, area, fullScreen);
        return;
    }
    PaintTarget target;
    target.pixels = screen_.data();
    target.width = primary.width;
    target.height = primary.height;
    target.pitch = pitch;
    target.layout = primary.layout;
    // The placement is as large as the frame, so pixels are painted one to one, without scaling.
    target.place = RECT{0, 0, primary.width, primary.height};
    // A failed paint is counted but does not stop the present, which then shows whatever screen_
    // holds.
    if (!paintFrame(primary, area, target, paintScratch_)) ++lostCaptures_;
    PixelView view;
    view.pixels = screen_.data();
    view.width = primary.width;
    view.height = primary.height;
    view.pitch = pitch;
    view.layout = primary.layout;
    view.palette = primary.palette;
    paintingFrame_ = true;
    present(view, area, fullScreen);
    paintingFrame_ = false;
}

CapturedFrame HeadlessHost::frameOf(const PixelView& primary, const RECT& area, bool fullScreen, std::uint64_t index,
                                    DWORD timeMs) const {
    const RECT bounds{0, 0, primary.width, primary.height};
    // A full-screen present captures the whole surface whatever `area` says.
    const RECT want = fullScreen ? bounds : area;
    // The wanted part is cut to the surface: (600, -10, 700, 20) on 640 by 480 becomes (600, 0,
    // 640, 20), a frame of 40 by 20.
    const RECT r{std::max(want.left, bounds.left), std::max(want.top, bounds.top),
                 std::min(want.right, bounds.right), std::min(want.bottom, bounds.bottom)};
    CapturedFrame frame;
    frame.index = index;
    frame.timeMs = timeMs;
    frame.fullScreen = fullScreen;
    frame.area = r;
    // An area wholly outside the surface leaves right below left or bottom below top; the size is
    // then held at 0 instead of turning into a huge unsigned allocation.
    frame.width = std::max<LONG>(r.right - r.left, 0);
    frame.height = std::max<LONG>(r.bottom - r.top, 0);
    frame.rgb.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 3);
    convertRows(primary, r, frame.rgb.data());
    return frame;
}

void HeadlessHost::capture(const PixelView& primary, const RECT& area, bool fullScreen, std::uint64_t index) {
    CapturedFrame frame = frameOf(primary, area, fullScreen, index, now());
    // The callback runs before the frame is stored, and also when no frames are kept. Afterwards
    // the frame is moved into keptFrames_.
    if (frameCallback_) frameCallback_(frame);
    if (config_.keepLastFrames == 0) return;
    // The oldest frame goes first, so the queue never holds more than keepLastFrames.
    if (keptFrames_.size() >= config_.keepLastFrames) keptFrames_.pop_front();
    keptFrames_.push_back(std::move(frame));
}

void HeadlessHost::setFrameCallback(FrameCallback callback) {
    frameCallback_ = std::move(callback);
}

// ---- input and windows

bool HeadlessHost::pollEvent(HostEvent& event) {
    // Polling applies what is due but does not move the virtual clock: a program that only polls
    // never reaches later events.
    catchUp();
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
}

// Loops until an event is pending, because a due item may add none: it may be a fault, or input
// the menu bar takes.
void HeadlessHost::waitEvent() {
    catchUp();
    while (pending_.empty()) {
        mergeIncoming();
        if (script_.empty()) {
            // Nothing will ever happen again: the host goes away rather than block for good.
            HostEvent quit;
            quit.kind = HostEvent::Kind::Quit;
            pending_.push_back(quit);
            return;
        }
        // The script is sorted, so its front is the next thing to happen.
        const std::uint64_t next = script_.front().atUs;
        const std::uint64_t nowUs = clockUs();
        // Virtual time jumps straight to that item: at 200 ms with the next at 5000, the clock
        // becomes 5000 without any real waiting. On the real clock the thread sleeps out the
        // difference.
        if (next > nowUs) {
            if (config_.followRealClock)
                std::this_thread::sleep_for(std::chrono::microseconds(next - nowUs));
            else
                virtualUs_ = next;
        }
        catchUp();
    }
}

bool HeadlessHost::cursorPos(POINT& point) {
    catchUp();
    point = cursor_;
    return true;
}

// On a 640 by 480 display (700, -5) becomes (639, 0). The inner max keeps the upper bound from
// falling below 0, as std::clamp needs its bounds in order.
bool HeadlessHost::setCursorPos(int x, int y) {
    // The cursor stays on the display, as a real one does.
    cursor_.x = std::clamp(x, 0, std::max(current_.width - 1, 0));
    cursor_.y = std::clamp(y, 0, std::max(current_.height - 1, 0));
    return true;
}

// The state is kept because openMenuBar later checks it by the same conditions.
void HeadlessHost::windowChanged(const HostWindowState& state) {
    window_ = state;
    // A bar that is no longer shown cannot keep the keyboard.
    if (!state.visible || state.minimised || state.fullScreen || !state.hasMenu) menuOpen_ = false;
}

void HeadlessHost::openMenuBar() {
    if (!window_.visible || window_.minimised || window_.fullScreen || !window_.hasMenu) return;
    menuOpen_ = true;
    // Each accepted request is recorded, even when the bar was already open.
    menuOpenings_.push_back(now());
}

// ---- modal boxes

int HeadlessHost::messageBox(const std::string& text, const std::string& caption, UINT type) {
    // A configured answer other than 0 is given to every box; 0 leaves the choice to the base
    // class.
    RecordedBox box;
    box.kind = RecordedBox::Kind::MessageBox;
    box.timeMs = now();
    box.caption = caption;
    box.texts.push_back(text);
    box.type = type;
    box.answer =
        config_.messageBoxAnswer != 0 ? config_.messageBoxAnswer : Host::messageBox(text, caption, type);
    boxes_.push_back(box);
    return box.answer;
}

int HeadlessHost::runDialog(const DialogContent& content) {
    if (content.unanswered > 0) {
        // The box is asked again: it did not take the answer. One record per box, whatever
        // it is asked; the answer now is what a person would do (close it), then none.
        for (auto box = boxes_.rbegin(); box != boxes_.rend(); ++box) {
            // Searches from the newest record back, passing over message boxes, to reach the
            // dialog that is being asked again.
            if (box->kind != RecordedBox::Kind::Dialog) continue;
            box->unanswered = content.unanswered;
            break;
        }
        // The configured answer is not tried again, since repeating one the box did not take could
        // go on forever.
        return Host::runDialog(content);
    }
    RecordedBox box;
    box.kind = RecordedBox::Kind::Dialog;
    box.timeMs = now();
    box.caption = content.caption;
    box.texts = content.texts;
    for (const DialogButton& b : content.buttons) box.buttons.push_back(b.label);
    box.answer = config_.dialogAnswer != 0 ? config_.dialogAnswer : Host::runDialog(content);
    boxes_.push_back(box);
    return box.answer;
}

}  // namespace portable
