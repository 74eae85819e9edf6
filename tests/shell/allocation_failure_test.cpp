// Memory that runs out: every allocation the program makes in a short scripted run is refused in
// turn, the n-th alone (memory that comes back) and the n-th with every later one (memory that
// stays gone). Each time the program must take its own path: the operation that needed the
// memory fails as it is designed to and the program recovers, or the program ends through the
// error box or the silent start-up exit. No exception may leave WinMain.
//
// The machine under the program (the headless host, standing for the display and the window
// system, and the process launcher) is exempt: its allocations are neither counted nor refused.
// This binary replaces the global allocation functions, so it runs on its own. The release build
// refuses every allocation of the run in turn; sanitizer builds, several times slower, a
// well-spread sample (TAVRELLE_REFUSAL_STRIDE=1 asks for every one there too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/portable/hosts/headless/headless.h"
#include "platform/portable/opener/shell_execute.h"
#include "platform/portable/resources/resource_table.h"
#include "platform/portable/user/user_host.h"
#include "platform/win32.h"
#include "resources/embedded_resources.h"
#include "resources/resource_ids.h"
#include "shared/player_state.h"
#include "shell/win_main.h"
#include "tests/program_run/program_run.h"

namespace {

// What the replaced allocation functions do during a run.
struct RefusalPlan {
    bool counting = false;   // a run of the program is under way
    int exempt = 0;          // above 0 while the machine under the program runs
    long seen = 0;           // the program's allocations so far in this run
    long refuseFrom = 0;     // the first refused allocation; 0 refuses none
    bool refuseOnce = true;  // that one alone, or every one from it on
    long refused = 0;
};
RefusalPlan plan;

bool refuseThisOne() {
    if (!plan.counting || plan.exempt > 0) return false;
    const long n = ++plan.seen;
    const bool refuse = plan.refuseFrom > 0 && (plan.refuseOnce ? n == plan.refuseFrom : n >= plan.refuseFrom);
    if (refuse) ++plan.refused;
    return refuse;
}

void* allocate(std::size_t size) {
    if (refuseThisOne()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
    if (refuseThisOne()) return nullptr;
    return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using portable::CapturedFrame;
using portable::DisplayMode;
using portable::HeadlessFault;
using portable::HostEvent;
using portable::PixelLayout;
using portable::RecordedBox;

// The machine's own work, neither counted nor refused.
struct Exempt {
    Exempt() { ++plan.exempt; }
    ~Exempt() { --plan.exempt; }
    Exempt(const Exempt&) = delete;
    Exempt& operator=(const Exempt&) = delete;
};

// A menu item chosen at a clock time, as a person picks it.
struct MenuChoice {
    DWORD atMs;
    UINT id;
    bool done = false;
};

// The headless host with every service exempt, recording what a person would have seen. It also
// notices a program that polls on and on while the clock stands still (nothing sleeps): it moves
// the clock on, so that the run still ends, and reports the stall.
class Machine : public portable::HeadlessHost {
  public:
    Machine(portable::HeadlessConfig config, std::vector<MenuChoice> menus)
        : HeadlessHost(std::move(config)), menus_(std::move(menus)) {
        setFrameCallback([this](const CapturedFrame& f) {
            if (frameTimes.empty()) allocationsBeforeFirstFrame = plan.seen;
            frameTimes.push_back(f.timeMs);
            lastFrame = f;
        });
    }

    std::vector<DWORD> frameTimes;
    std::optional<CapturedFrame> lastFrame;
    long allocationsBeforeFirstFrame = 0;
    bool windowShown = false;             // the main window was ever visible
    portable::HostWindowState lastShown;  // the main window as last reported while visible
    bool stalled = false;

    LONGLONG counterFrequency() override { Exempt e; return HeadlessHost::counterFrequency(); }
    LONGLONG counterTicks() override { Exempt e; return HeadlessHost::counterTicks(); }
    DWORD milliseconds() override { Exempt e; return HeadlessHost::milliseconds(); }
    void sleep(DWORD ms) override { Exempt e; HeadlessHost::sleep(ms); }
    DisplayMode desktopMode() override { Exempt e; return HeadlessHost::desktopMode(); }
    std::vector<DisplayMode> displayModes() override { Exempt e; return HeadlessHost::displayModes(); }
    RECT workArea() override { Exempt e; return HeadlessHost::workArea(); }
    bool setDisplayMode(const DisplayMode& m) override { Exempt e; return HeadlessHost::setDisplayMode(m); }
    void restoreDisplayMode() override { Exempt e; HeadlessHost::restoreDisplayMode(); }
    std::uint32_t displayLossCount() override { Exempt e; return HeadlessHost::displayLossCount(); }
    std::uint32_t foreignModeChangeCount() override { Exempt e; return HeadlessHost::foreignModeChangeCount(); }
    bool displayHeldElsewhere() override { Exempt e; return HeadlessHost::displayHeldElsewhere(); }
    bool windowedDisplayAllowed() override { Exempt e; return HeadlessHost::windowedDisplayAllowed(); }
    bool surfaceAllowed(portable::SurfaceKind kind, int width, int height) override {
        Exempt e;
        return HeadlessHost::surfaceAllowed(kind, width, height);
    }
    bool takeLockWithoutMemory() override { Exempt e; return HeadlessHost::takeLockWithoutMemory(); }
    bool takeFlipStillDrawing() override { Exempt e; return HeadlessHost::takeFlipStillDrawing(); }
    bool pollEvent(HostEvent& event) override {
        Exempt e;
        const DWORD t = now();
        pollsWithoutTime_ = t == lastPollMs_ ? pollsWithoutTime_ + 1 : 0;
        lastPollMs_ = t;
        if (pollsWithoutTime_ > stallPolls) {
            stalled = true;
            advanceClock(runEndMs);
        }
        return HeadlessHost::pollEvent(event);
    }
    void waitEvent() override { Exempt e; HeadlessHost::waitEvent(); }
    bool cursorPos(POINT& point) override { Exempt e; return HeadlessHost::cursorPos(point); }
    bool setCursorPos(int x, int y) override { Exempt e; return HeadlessHost::setCursorPos(x, y); }
    int messageBox(const std::string& text, const std::string& caption, UINT type) override {
        Exempt e;
        return HeadlessHost::messageBox(text, caption, type);
    }
    int runDialog(const portable::DialogContent& content) override {
        Exempt e;
        return HeadlessHost::runDialog(content);
    }
    void openMenuBar() override { Exempt e; HeadlessHost::openMenuBar(); }
    void windowChanged(const portable::HostWindowState& state) override {
        Exempt e;
        if (state.visible) {
            windowShown = true;
            lastShown = state;
        }
        HeadlessHost::windowChanged(state);
    }
    // The menu choices that are due are made after the frame is shown, by the window system's
    // own means (a posted command), which the program pays for.
    void present(const portable::PixelView& primary, const RECT& area, bool fullScreen) override {
        {
            Exempt e;
            HeadlessHost::present(primary, area, fullScreen);
        }
        for (MenuChoice& m : menus_) {
            if (m.done || now() < m.atMs) continue;
            m.done = true;
            portable::chooseMenuItem(portable::mainWindow(), m.id);
        }
    }

    // The run's end; a program that stands still is given this much clock at once.
    static constexpr DWORD runEndMs = 280;

  private:
    static constexpr int stallPolls = 100000;
    std::vector<MenuChoice> menus_;
    DWORD lastPollMs_ = 0;
    int pollsWithoutTime_ = 0;
};

// The run every refusal is tried on: 280 ms of a window on a 1024 x 768 x 32 desktop whose full
// screen is 800 x 600 x 16 (so that a switch changes the depth, and the pictures and the scene
// are made again), with the overlay's fade, every mosaic style, the info line, a switch to full
// screen and back, lost surfaces, the About box and the web link, a mode set by another program,
// and the window minimised and restored.
constexpr DWORD runEndMs = Machine::runEndMs;

portable::HeadlessConfig machineConfig() {
    portable::HeadlessConfig config;
    config.desktop = DisplayMode{1024, 768, PixelLayout::Xrgb8888, 60};
    config.fullScreenModes = {{800, 600, PixelLayout::Rgb565, 60}};
    config.endAtMs = runEndMs;
    config.keepLastFrames = 0;
    return config;
}

void scriptInput(Machine& machine) {
    auto key = [&](DWORD atMs, int virtualKey, bool alt = false) {
        HostEvent e;
        e.kind = HostEvent::Kind::KeyDown;
        e.virtualKey = virtualKey;
        e.alt = alt;
        machine.schedule(atMs, e);
        e.kind = HostEvent::Kind::KeyUp;
        machine.schedule(atMs + 1, e);
    };
    machine.scheduleFault(0, HeadlessFault::refuseMode(DisplayMode{1024, 768, PixelLayout::Xrgb8888, 60}));
    key(30, 'O');  // the overlay fades in
    for (DWORD at : {50u, 60u, 70u, 80u, 90u}) key(at, 'M');  // mosaic styles 1 to 4, then the picture
    key(100, 'P');
    key(110, 'O');
    key(120, VK_RETURN, true);  // full screen at 16 bits per pixel
    machine.scheduleFault(150, HeadlessFault::loseSurfaces());
    key(170, VK_RETURN, true);  // back to the window
    key(210, 'P');
    // Another program sets its own mode: the window's display is made again at the new depth.
    machine.scheduleFault(215, HeadlessFault::changeModeElsewhere(DisplayMode{800, 600, PixelLayout::Rgb565, 60}));
    HostEvent window;
    window.kind = HostEvent::Kind::Minimise;
    machine.schedule(230, window);
    window.kind = HostEvent::Kind::Restore;
    machine.schedule(245, window);
}

std::vector<MenuChoice> menuChoices() { return {{190, commandAbout}, {200, commandWebPage}}; }

struct RunRecord {
    bool escaped = false;  // std::bad_alloc came out of WinMain
    int status = -1;
    long allocations = 0;
    long allocationsBeforeFirstFrame = 0;
    long refused = 0;
    bool stalled = false;
    bool windowShown = false;
    portable::HostWindowState lastShown;
    std::vector<RecordedBox> boxes;
    std::vector<DWORD> frameTimes;
    std::optional<CapturedFrame> lastFrame;
    // The switches a person sets, as the run left them: a lost key leaves one of them set.
    int displayStyle = 0;
    int overlayOn = 0;
    int infoLineOn = 0;

    bool ranToTheEnd() const { return !frameTimes.empty() && frameTimes.back() + 20 >= runEndMs; }
    std::vector<std::string> messageBoxTexts() const {
        std::vector<std::string> texts;
        for (const RecordedBox& b : boxes)
            if (b.kind == RecordedBox::Kind::MessageBox) texts.insert(texts.end(), b.texts.begin(), b.texts.end());
        return texts;
    }
};

// One run of the whole program; from allocation `refuseFrom` on (0: never) the allocations are
// refused, that one alone or every one from it on.
RunRecord runProgram(long refuseFrom, bool refuseOnce) {
    testing_support::resetProgramState();
    Machine machine(machineConfig(), menuChoices());
    scriptInput(machine);
    portable::installHost(&machine);
    portable::installResourceTable(&embeddedResourceTable());
    portable::setProcessLauncher([](const std::vector<std::string>&) { return 0; });

    RunRecord record;
    plan = RefusalPlan{};
    plan.refuseFrom = refuseFrom;
    plan.refuseOnce = refuseOnce;
    plan.counting = true;
    try {
        record.status = WinMain(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)), nullptr,
                                const_cast<LPSTR>(""), SW_SHOWNORMAL);
    } catch (const std::bad_alloc&) {
        record.escaped = true;
    }
    plan.counting = false;
    record.allocations = plan.seen;
    record.refused = plan.refused;
    record.displayStyle = playerState.displayStyle;
    record.overlayOn = playerState.overlayOn;
    record.infoLineOn = playerState.infoLineOn;

    testing_support::resetProgramState();
    portable::setProcessLauncher({});
    portable::installResourceTable(nullptr);
    portable::installHost(nullptr);
    record.allocationsBeforeFirstFrame = machine.allocationsBeforeFirstFrame;
    record.stalled = machine.stalled;
    record.windowShown = machine.windowShown;
    record.lastShown = machine.lastShown;
    record.boxes = machine.boxes();
    record.frameTimes = machine.frameTimes;
    record.lastFrame = machine.lastFrame;
    return record;
}

// Pixels of two frames of one size whose channels differ by more than a dither step.
int differingPixels(const CapturedFrame& a, const CapturedFrame& b) {
    int differing = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(static_cast<int>(a.rgb[i + c]) - static_cast<int>(b.rgb[i + c])) > 24) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

// The step between refused allocations: release builds take the given step, sanitizer builds
// (several times slower) a wider one; TAVRELLE_REFUSAL_STRIDE sets it for both.
long refusalStride(long releaseStride, long sanitizerStride) {
    if (const char* s = std::getenv("TAVRELLE_REFUSAL_STRIDE")) return std::max(1L, std::atol(s));
#if defined(__SANITIZE_ADDRESS__)
    (void)releaseStride;
    return sanitizerStride;
#else
    (void)sanitizerStride;
    return releaseStride;
#endif
}

class MemoryRunsOut : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        runProgram(0, true);  // first uses of the process's own records allocate once
        clean = new RunRecord(runProgram(0, true));
    }
    static void TearDownTestSuite() {
        delete clean;
        clean = nullptr;
    }

    // Refuses allocation n alone for every n of [first, last] in steps of the stride, and checks
    // that the program survived it or ended its own way.
    static void refuseEachOnce(long first, long last) {
        const CapturedFrame& cleanLast = *clean->lastFrame;
        for (long n = first; n <= last; n += refusalStride(1, 5)) {
            const RunRecord r = runProgram(n, true);
            SCOPED_TRACE("allocation " + std::to_string(n) + " refused");
            ASSERT_FALSE(r.escaped);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.refused, 1);
            EXPECT_FALSE(r.stalled);
            const std::vector<std::string> texts = r.messageBoxTexts();
            if (!r.windowShown) {
                // The silent start-up exit: nothing at all was shown.
                EXPECT_TRUE(r.frameTimes.empty());
                EXPECT_TRUE(r.boxes.empty());
                continue;
            }
            ASSERT_FALSE(r.frameTimes.empty()) << "a shown window with no frame";
            if (!r.ranToTheEnd()) {
                // A failure that ends the program: the frame pump's, through the error box in the
                // window and silently in full screen.
                if (r.lastFrame->fullScreen)
                    EXPECT_TRUE(texts.empty());
                else
                    EXPECT_EQ(texts, std::vector<std::string>{testing_support::errorBoxText(2)});
                continue;
            }
            EXPECT_TRUE(texts.empty());
            // Full screen at the end: the window could not be set up, and full screen stood in
            // for it as the order of modes has it.
            if (r.lastFrame->fullScreen) continue;
            // In the window at the end: its menu and title, and (with the switches as the script
            // left them) the picture of the run without a refusal, give or take a frame's drift.
            EXPECT_TRUE(r.lastShown.hasMenu);
            EXPECT_EQ(r.lastShown.title, clean->lastShown.title);
            if (r.displayStyle != 0 || r.overlayOn != 0 || r.infoLineOn != 0) continue;  // a key was lost
            ASSERT_EQ(r.lastFrame->width, cleanLast.width);
            ASSERT_EQ(r.lastFrame->height, cleanLast.height);
            EXPECT_LT(differingPixels(*r.lastFrame, cleanLast), cleanLast.width * cleanLast.height / 100);
        }
    }

    static RunRecord* clean;
};
RunRecord* MemoryRunsOut::clean = nullptr;

TEST_F(MemoryRunsOut, TheRunWithoutARefusalShowsWhatTheScriptAsks) {
    ASSERT_FALSE(clean->escaped);
    EXPECT_EQ(clean->status, 0);
    EXPECT_GT(clean->allocationsBeforeFirstFrame, 20);
    EXPECT_GT(clean->allocations, clean->allocationsBeforeFirstFrame + 50);
    ASSERT_EQ(clean->boxes.size(), 1u);  // the About box
    EXPECT_EQ(clean->boxes[0].kind, RecordedBox::Kind::Dialog);
    ASSERT_TRUE(clean->ranToTheEnd());
    EXPECT_FALSE(clean->lastFrame->fullScreen);
    EXPECT_EQ(clean->displayStyle, 0);
    EXPECT_EQ(clean->overlayOn, 0);
    EXPECT_EQ(clean->infoLineOn, 0);
    EXPECT_TRUE(clean->lastShown.hasMenu);
    EXPECT_FALSE(clean->stalled);
}

TEST_F(MemoryRunsOut, EachAllocationOfTheStartUpRefusedOnce) {
    ASSERT_TRUE(clean->ranToTheEnd());
    refuseEachOnce(1, clean->allocationsBeforeFirstFrame);
}

TEST_F(MemoryRunsOut, EachAllocationOfTheFrameRoadRefusedOnce) {
    ASSERT_TRUE(clean->ranToTheEnd());
    refuseEachOnce(clean->allocationsBeforeFirstFrame + 1, clean->allocations);
}

// Memory that stays gone: whatever the program was doing, it ends on its own (or runs to the
// host's end) without an exception, a stall or more than the one error box.
TEST_F(MemoryRunsOut, MemoryGoneForGoodFromEachAllocationOn) {
    for (long n = 1; n <= clean->allocations; n += refusalStride(1, 4)) {
        const RunRecord r = runProgram(n, false);
        SCOPED_TRACE("allocations from " + std::to_string(n) + " on refused");
        ASSERT_FALSE(r.escaped);
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.stalled);
        const std::vector<std::string> texts = r.messageBoxTexts();
        EXPECT_LE(texts.size(), 1u);
        for (const std::string& t : texts) {
            EXPECT_TRUE(t == testing_support::errorBoxText(1) || t == testing_support::errorBoxText(2) ||
                        t == testing_support::errorBoxText(3))
                << t;
        }
        if (n <= clean->allocationsBeforeFirstFrame && !r.windowShown) {
            EXPECT_TRUE(r.frameTimes.empty());
            EXPECT_TRUE(r.boxes.empty());
        }
    }
}

}  // namespace
