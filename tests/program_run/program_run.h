// ProgramRun: the whole program in-process under the headless host. It installs the host and a
// resource table, calls WinMain, and lets a test act at given clock times while frames are shown
// (inspect the shared state, choose a menu item) and read back frames and message boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/portable/hosts/headless/headless.h"
#include "platform/portable/resources/resource_table.h"
#include "shell/run_mode.h"

namespace testing_support {

// A desktop of the given size and layout that accepts the full-screen modes the program tries.
portable::HeadlessConfig desktopConfig(int width, int height, portable::PixelLayout layout, DWORD endAtMs);

class ProgramRun {
public:
    explicit ProgramRun(portable::HeadlessConfig config);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    portable::HeadlessHost host;
    const portable::ResourceTable* resources;

    // Input at clock times: a key pressed and released (down at atMs, up 1 ms later; with `alt`
    // as a person types Alt+key: Alt goes down first and comes up last); a click in the middle of
    // the client area at the first frame at or after atMs.
    void key(DWORD atMs, int virtualKey, bool alt = false);
    void keyDown(DWORD atMs, int virtualKey, bool alt = false);
    void keyUp(DWORD atMs, int virtualKey, bool alt = false);
    void click(DWORD atMs, int button);
    void event(DWORD atMs, portable::HostEvent::Kind kind);
    void fault(DWORD atMs, const portable::HeadlessFault& fault) { host.scheduleFault(atMs, fault); }

    // Runs `action` once, at the first presented frame at or after atMs (inside that present).
    void at(DWORD atMs, std::function<void()> action);
    // Chooses a menu item of the main window at the first frame at or after atMs.
    void chooseMenu(DWORD atMs, UINT id);
    // Called with every presented frame, after the timed actions.
    std::function<void(const portable::CapturedFrame&)> onFrame;

    // Resets the process-wide state of the program, calls WinMain and returns its status.
    int run();
    // The same for another way of starting: `startMode` is called after the reset (so that it
    // can make the windows the mode names) and the program runs in the mode it returns.
    int run(const std::function<RunMode()>& startMode);

    // Every message box's text, in order.
    std::vector<std::string> messageBoxTexts() const;

private:
    struct Action {
        DWORD atMs;
        std::function<void()> action;
        bool done = false;
    };
    std::vector<Action> actions_;
};

// Puts the program's process-wide records back to their start values, as a fresh process has them.
void resetProgramState();

// The error box text for an exit code, exactly as the program shows it.
std::string errorBoxText(int code);

// Pixels of a frame that show surface memory nobody painted: the headless display fills new and
// restored surfaces with stripes of the bytes 0xA5 and 0x3C, which read back as a few colours
// per layout that no picture here is made of.
std::size_t unpaintedPixels(const portable::CapturedFrame& frame);
// More than a trace of them (the picture may hold a stray pixel of one such colour).
bool showsUnpaintedMemory(const portable::CapturedFrame& frame);

// Captured-frame helpers.
inline int redOf(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int greenOf(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int blueOf(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
// The caption colour as it reaches a frame.
inline constexpr std::uint32_t orangePixel = 0x00FFA000;

}  // namespace testing_support
