/*
 * Runs the whole program inside a test process under a headless host, feeds it timed input and
 * judges the frames it shows. Both forms of run() reset the process-wide state, install the host
 * and the resource table, and only then enter the program. Key events go straight into the host's
 * schedule, while clicks, menu choices and other actions wait in actions_ until the frame callback
 * finds their time reached. The pixel helpers are independent of a run: they look frame colours up
 * in a table of stripe colours.
 */
#include "tests/program_run/program_run.h"

#include <vector>

#include "platform/portable/gdi/color.h"

#include "image/image32.h"
#include "platform/portable/user/user_host.h"
#include "platform/win32.h"
#include "present/canvas_conversion.h"
#include "present/display_setup.h"
#include "resources/embedded_resources.h"
#include "scene/scene_driver.h"
#include "shared/decoded_pictures.h"
#include "shared/frame_clock.h"
#include "shared/player_state.h"
#include "shell/info_line.h"
#include "shell/program.h"
#include "shell/win_main.h"

namespace testing_support {

portable::HeadlessConfig desktopConfig(int width, int height, portable::PixelLayout layout, DWORD endAtMs) {
    portable::HeadlessConfig config;
    config.desktop = portable::DisplayMode{width, height, layout, 60};
    config.fullScreenModes = {
        {800, 600, portable::PixelLayout::Xrgb8888, 60},
        {800, 600, portable::PixelLayout::Rgb565, 60},
        {640, 480, portable::PixelLayout::Xrgb8888, 60},
    };
    config.endAtMs = endAtMs;
    config.keepLastFrames = 4;
    return config;
}

// The table pointer is read when run() starts, so a test can point `resources` at another table
// after construction and before the run.
ProgramRun::ProgramRun(portable::HeadlessConfig config) : host(std::move(config)), resources(&embeddedResourceTable()) {
    host.setFrameCallback([this](const portable::CapturedFrame& frame) {
        for (Action& a : actions_) {
            if (!a.done && frame.timeMs >= a.atMs) {
                // Marked before the call, so an action that itself causes a frame to be presented
                // is not started again by the nested callback. An action may schedule host events
                // but must not call at(), because growing actions_ would invalidate this loop.
                a.done = true;
                a.action();
            }
        }
        if (onFrame) onFrame(frame);
    });
}

ProgramRun::~ProgramRun() {
    // The reset comes first, while the host is still installed, because it releases the display
    // and the window layer. The host is a member, so the global pointer to it has to be cleared
    // before it is destroyed.
    resetProgramState();
    portable::installHost(nullptr);
    portable::installResourceTable(nullptr);
}

namespace {

portable::HostEvent keyEvent(portable::HostEvent::Kind kind, int virtualKey, bool alt) {
    portable::HostEvent e;
    e.kind = kind;
    e.virtualKey = virtualKey;
    e.alt = alt;
    return e;
}

}  // namespace

void ProgramRun::keyDown(DWORD atMs, int virtualKey, bool alt) {
    host.schedule(atMs, keyEvent(portable::HostEvent::Kind::KeyDown, virtualKey, alt));
}

void ProgramRun::keyUp(DWORD atMs, int virtualKey, bool alt) {
    host.schedule(atMs, keyEvent(portable::HostEvent::Kind::KeyUp, virtualKey, alt));
}

void ProgramRun::key(DWORD atMs, int virtualKey, bool alt) {
    // key(100, VK_RETURN, true) schedules Alt down and Enter down at 100, then Enter up and Alt up
    // at 101. Events of equal time depend on the order of these calls.
    if (alt) keyDown(atMs, VK_MENU, true);
    keyDown(atMs, virtualKey, alt);
    keyUp(atMs + 1, virtualKey, alt);
    if (alt) keyUp(atMs + 1, VK_MENU, false);
}

void ProgramRun::click(DWORD atMs, int button) {
    // Aimed at the middle of the client area, wherever the window is by then.
    at(atMs, [this, button] {
        const portable::HostWindowState& w = host.windowState();
        portable::HostEvent e;
        e.kind = portable::HostEvent::Kind::MouseDown;
        e.button = button;
        // Averaging the edges keeps the window's offset: left 100 and right 820 give 460, where
        // half the width would give 360.
        e.x = (w.client.left + w.client.right) / 2;
        e.y = (w.client.top + w.client.bottom) / 2;
        host.schedule(host.now(), e);
        e.kind = portable::HostEvent::Kind::MouseUp;
        host.schedule(host.now() + 1, e);
    });
}

void ProgramRun::event(DWORD atMs, portable::HostEvent::Kind kind) {
    portable::HostEvent e;
    e.kind = kind;
    host.schedule(atMs, e);
}

void ProgramRun::at(DWORD atMs, std::function<void()> action) { actions_.push_back({atMs, std::move(action)}); }

void ProgramRun::chooseMenu(DWORD atMs, UINT id) {
    // The main window is looked up when the action runs, since it need not exist yet when a test
    // sets up its timeline.
    at(atMs, [id] { portable::chooseMenuItem(portable::mainWindow(), id); });
}

int ProgramRun::run() {
    resetProgramState();
    portable::installHost(&host);
    portable::installResourceTable(resources);
    return WinMain(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)), nullptr,
                   const_cast<LPSTR>(""), SW_SHOWNORMAL);
}

int ProgramRun::run(const std::function<RunMode()>& startMode) {
    resetProgramState();
    portable::installHost(&host);
    portable::installResourceTable(resources);
    // startMode() is evaluated here, after both installs, so the windows it makes belong to this
    // host.
    return runProgram(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)), SW_SHOWNORMAL,
                      startMode());
}

std::vector<std::string> ProgramRun::messageBoxTexts() const {
    std::vector<std::string> texts;
    // A box with several texts adds one entry for each, so the result can be longer than the
    // number of boxes.
    for (const portable::RecordedBox& box : host.boxes())
        if (box.kind == portable::RecordedBox::Kind::MessageBox)
            for (const std::string& t : box.texts) texts.push_back(t);
    return texts;
}

void resetProgramState() {
    // A fatal end leaves the work surface and the captions to the end of the process.
    releaseDisplay();
    portable::resetWindowLayer();
    resetSceneDriver();
    infoLine = InfoLine{};
    mosaicSeed = 0;
    FrameClock::hasCounter = false;

    // Reset field by field, so a field added to PlayerState needs its own line here or its value
    // leaks into the next run.
    PlayerState& s = playerState;
    s.instance = nullptr;
    s.mainWindow = nullptr;
    s.displayWidth = 720;
    s.displayHeight = 540;
    s.displayDepth = 0;
    s.fullScreen = 0;
    s.displayStyle = 0;
    s.stretchToDisplay = 1;
    s.appActive = 0;
    s.overlayOn = 0;
    s.windowShown = 0;
    s.infoLineOn = 0;
    s.lastCursor = POINT{0, 0};
    s.savedWindowRect = RECT{0, 0, 0, 0};
    s.windowTitle.clear();
    s.siteLabel.clear();
    s.webLink.clear();
    s.captionText.clear();
    s.runMode = RunMode{};
}

namespace {

// Every colour a pixel of stripe memory can show, in any layout the display may have, as one flag
// per 0x00RRGGBB value.
std::vector<bool> unpaintedColours() {
    std::vector<bool> colours(std::size_t{1} << 24, false);
    const std::uint8_t stripes[2] = {0xA5, 0x3C};
    for (portable::PixelLayout layout : {portable::PixelLayout::Palette8, portable::PixelLayout::Rgb555,
                                         portable::PixelLayout::Rgb565, portable::PixelLayout::Rgb888,
                                         portable::PixelLayout::Xrgb8888, portable::PixelLayout::Xbgr8888}) {
        const int bytes = portable::bytesPerPixel(layout);
        // Bit b of pick chooses the stripe for byte b, which covers every mix of the two bytes.
        // With two bytes, pick 1 puts 0x3C in the low byte and 0xA5 in the high one, giving
        // 0xA53C.
        for (unsigned pick = 0; pick < (1u << bytes); ++pick) {
            DWORD native = 0;
            for (int b = 0; b < bytes; ++b) native |= static_cast<DWORD>(stripes[(pick >> b) & 1]) << (8 * b);
            colours[portable::rgbFromNative(layout, native)] = true;
        }
    }
    return colours;
}

}  // namespace

// A painted pixel that happens to have a stripe colour is counted too, so a small result is no
// proof of unpainted memory.
std::size_t unpaintedPixels(const portable::CapturedFrame& frame) {
    static const std::vector<bool> colours = unpaintedColours();  // 2 MB, made once
    std::size_t count = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) count += colours[frame.pixel(x, y)] ? 1 : 0;
    return count;
}

bool showsUnpaintedMemory(const portable::CapturedFrame& frame) {
    // Every other pixel of every other row: the stripes are 8 pixels wide, and a soak looks at
    // thousands of frames.
    static const std::vector<bool> colours = unpaintedColours();
    std::size_t looked = 0, unpainted = 0;
    for (int y = 0; y < frame.height; y += 2)
        for (int x = 0; x < frame.width; x += 2, ++looked) unpainted += colours[frame.pixel(x, y)] ? 1 : 0;
    // Multiplying avoids fractions and a division by zero for an empty frame, which gives false. A
    // 720 x 540 frame has 97200 samples: 486 unpainted ones are exactly half a percent and still
    // pass as painted, 487 do not.
    return unpainted * 200 > looked;  // above half a percent
}

std::string errorBoxText(int code) {
    return "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code " + std::to_string(code) + "\n";
}

}  // namespace testing_support
