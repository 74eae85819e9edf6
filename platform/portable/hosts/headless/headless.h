// The headless host: a display that exists only in memory, driven by a virtual clock and a
// script of timed input events and display faults. It serves the same Host contract as the
// windowed host, so the layer and the program run unchanged on it; tests and the headless
// renderer install one and read back every presented frame and every modal box.
//
// Scripting is by clock time in milliseconds since the host was made: `schedule` queues an input
// event, `scheduleFault` a display fault. Each line of a text script ("1500 key-down M",
// "3000 lose-surfaces", "4000 hold-display 500") maps onto one such call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/portable/hosts/frame_painter.h"
#include "platform/portable/hosts/host.h"

namespace portable {

struct HeadlessConfig {
    // The user's own desktop, restored whenever a full-screen program lets go of the display.
    DisplayMode desktop{1024, 768, PixelLayout::Xrgb8888, 60};
    // The full-screen modes the display accepts (its own desktop mode is always accepted too).
    std::vector<DisplayMode> fullScreenModes{
        {640, 480, PixelLayout::Xrgb8888, 60},  {640, 480, PixelLayout::Rgb565, 60},
        {800, 600, PixelLayout::Xrgb8888, 60},  {800, 600, PixelLayout::Rgb565, 60},
        {1024, 768, PixelLayout::Xrgb8888, 60}, {1024, 768, PixelLayout::Rgb565, 60},
    };
    bool followRealClock = false;    // false: the clock moves only by sleep, waits and advanceClock
    DWORD endAtMs = 0;               // a Quit event at this clock time; 0: none
    int messageBoxAnswer = 0;        // button id every message box returns; 0: IDOK
    int dialogAnswer = 0;            // button id every dialog returns first; 0: its default button.
                                     // A dialog that does not take it is closed (IDCANCEL), and
                                     // one that does not take that either is given up.
    std::size_t keepLastFrames = 8;  // captured frames kept for frames(); 0 keeps none
    POINT cursor{0, 0};              // the mouse's start position (screen coordinates)
    // True: the display holds its surfaces as the steps drawn onto them and paints each presented
    // frame into its own memory, as a real window's host paints into the window (the frames
    // captured are the same as with the layer's memory surfaces).
    bool composeFrames = false;
};

// One display fault, applied at its scheduled clock time.
struct HeadlessFault {
    enum class Kind : std::uint8_t {
        LoseSurfaces,         // every surface made so far is lost until restored
        ChangeModeElsewhere,  // another program sets `mode` (surfaces are lost too)
        ChangeDesktop,        // the desktop itself becomes `mode`, as a resized window a host
                              // shows the display in does (surfaces are lost too)
        HoldDisplay,          // another program owns the display for `durationMs`
        RefuseMode,           // `mode` cannot be set from now on
        AllowMode,            // `mode` can be set again
        RefuseWindowed,       // the windowed set-up (a windowed primary) is refused from now on
        AllowWindowed,
        RefuseSurfaceKind,  // surfaces of `surfaceKind` cannot be created from now on
        AllowSurfaceKind,
        LockWithoutMemory,  // the next `count` locks succeed without giving memory
        FlipStillDrawing,   // the next `count` flips report that the display is still drawing
    };
    Kind kind = Kind::LoseSurfaces;
    DisplayMode mode{};
    DWORD durationMs = 0;
    SurfaceKind surfaceKind = SurfaceKind::Offscreen;
    int count = 1;

    static HeadlessFault loseSurfaces();
    static HeadlessFault changeModeElsewhere(const DisplayMode& mode);
    static HeadlessFault changeDesktop(const DisplayMode& mode);
    static HeadlessFault holdDisplay(DWORD durationMs);
    static HeadlessFault refuseMode(const DisplayMode& mode);
    static HeadlessFault allowMode(const DisplayMode& mode);
    static HeadlessFault refuseWindowed();
    static HeadlessFault allowWindowed();
    static HeadlessFault refuseSurfaceKind(SurfaceKind kind);
    static HeadlessFault allowSurfaceKind(SurfaceKind kind);
    static HeadlessFault lockWithoutMemory(int count = 1);
    static HeadlessFault flipStillDrawing(int count = 1);
};

// One presented frame: windowed, the window's client area of the primary surface; full screen,
// the whole primary. Pixels are 8-bit red, green, blue, rows top to bottom.
struct CapturedFrame {
    std::uint64_t index = 0;  // 0 for the first present of the run
    DWORD timeMs = 0;
    bool fullScreen = false;
    RECT area{0, 0, 0, 0};  // screen coordinates of the captured rectangle
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width x height x 3 bytes

    // 0x00RRGGBB of one pixel (no bounds check beyond the frame's own size: 0 outside).
    std::uint32_t pixel(int x, int y) const;
};

// A message box or dialog the program showed, and what the host answered.
struct RecordedBox {
    enum class Kind : std::uint8_t { MessageBox, Dialog };
    Kind kind = Kind::MessageBox;
    DWORD timeMs = 0;
    std::string caption;
    std::vector<std::string> texts;    // a message box's text, or a dialog's texts in order
    std::vector<std::string> buttons;  // a dialog's button labels
    UINT type = 0;                     // a message box's MB_* style
    int answer = 0;                    // the host's answer when the box came up
    int unanswered = 0;                // a dialog: answers it left unanswered before it ended
};

class HeadlessHost : public Host {
  public:
    using FrameCallback = std::function<void(const CapturedFrame&)>;

    explicit HeadlessHost(HeadlessConfig config = {});

    // ---- script
    void schedule(DWORD atMs, const HostEvent& event);
    void scheduleFault(DWORD atMs, const HeadlessFault& fault);
    void scheduleQuit(DWORD atMs);

    // ---- clock
    DWORD now();                   // the clock in milliseconds
    void advanceClock(DWORD ms);   // moves the virtual clock on (no effect when following the real one)
    void setSleepFree(bool free);  // true: sleep returns at once and the clock does not move

    // ---- capture
    void setFrameCallback(FrameCallback callback);  // called with every presented frame
    const std::deque<CapturedFrame>& frames() const { return keptFrames_; }
    std::uint64_t presentCount() const { return presents_; }
    // Presented frames that could not be captured for want of memory (the program never hears of it).
    std::uint64_t lostCaptures() const { return lostCaptures_; }
    std::uint64_t composedPresentCount() const { return composedPresents_; }  // presents painted from steps
    // The frame a present shows, as capture makes it (pixels converted to RGB).
    CapturedFrame frameOf(const PixelView& primary, const RECT& area, bool fullScreen, std::uint64_t index,
                          DWORD timeMs) const;
    void clearFrames() { keptFrames_.clear(); }

    // ---- what the program did
    const std::vector<RecordedBox>& boxes() const { return boxes_; }
    const HostWindowState& windowState() const { return window_; }
    bool fullScreenModeSet() const { return modeSet_; }
    // The clock times at which the menu bar was opened from the keyboard (Alt or F10 alone), and
    // whether it is open now. While it is open the bar takes the keys: Esc, Alt or F10 close it,
    // a mouse button closes it too, and neither those nor any other key or click reach the
    // program (a key's release goes where its press went).
    const std::vector<DWORD>& menuOpenings() const { return menuOpenings_; }
    bool menuBarOpen() const { return menuOpen_; }
    POINT cursor() const { return cursor_; }

    // ---- Host
    LONGLONG counterFrequency() override;
    LONGLONG counterTicks() override;
    DWORD milliseconds() override;
    void sleep(DWORD ms) override;

    DisplayMode desktopMode() override;
    std::vector<DisplayMode> displayModes() override;
    bool setDisplayMode(const DisplayMode& mode) override;
    void restoreDisplayMode() override;
    std::uint32_t displayLossCount() override;
    std::uint32_t foreignModeChangeCount() override;
    bool displayHeldElsewhere() override;
    bool windowedDisplayAllowed() override;
    bool surfaceAllowed(SurfaceKind kind, int width, int height) override;
    bool takeLockWithoutMemory() override;
    bool takeFlipStillDrawing() override;
    void present(const PixelView& primary, const RECT& area, bool fullScreen) override;
    bool composesFrames() override;
    void presentFrame(const ComposedFrame& primary, const RECT& area, bool fullScreen) override;

    bool pollEvent(HostEvent& event) override;
    void waitEvent() override;
    bool cursorPos(POINT& point) override;
    bool setCursorPos(int x, int y) override;
    void windowChanged(const HostWindowState& state) override;
    void openMenuBar() override;

    int messageBox(const std::string& text, const std::string& caption, UINT type) override;
    int runDialog(const DialogContent& content) override;

  protected:
    // True inside presentFrame: the view given to present is the host's own display memory,
    // which keeps its pixels until the next frame is painted.
    bool presentingOwnScreen() const { return paintingFrame_; }

  private:
    struct Scheduled {
        std::uint64_t atUs = 0;
        std::uint64_t order = 0;  // ties run in the order they were scheduled
        bool isFault = false;
        HostEvent event{};
        HeadlessFault fault{};
    };

    std::uint64_t clockUs();
    void mergeIncoming();  // sorts the items scheduled since the script was last read into it
    void catchUp();        // applies every scripted item that is due
    void apply(const Scheduled& item);
    void applyFault(const HeadlessFault& fault, std::uint64_t atUs);
    bool modeRefused(const DisplayMode& mode) const;
    bool takenByMenu(const HostEvent& event);
    void capture(const PixelView& primary, const RECT& area, bool fullScreen, std::uint64_t index);

    HeadlessConfig config_;
    std::uint64_t virtualUs_ = 0;
    std::uint64_t realStartNs_ = 0;
    bool sleepFree_ = false;
    std::uint64_t nextOrder_ = 0;
    std::deque<Scheduled> script_;     // sorted by (atUs, order)
    std::vector<Scheduled> incoming_;  // scheduled since the script was last read, in any order
    std::deque<HostEvent> pending_;

    DisplayMode current_;   // the display's mode now
    DisplayMode desktop_;   // the mode it returns to when a full-screen program lets go
    bool modeSet_ = false;  // a full-screen mode of the program is set
    std::uint32_t lossCount_ = 0;
    std::uint32_t foreignChanges_ = 0;
    std::uint64_t heldUntilUs_ = 0;
    bool windowedRefused_ = false;
    std::vector<DisplayMode> refusedModes_;
    std::vector<SurfaceKind> refusedKinds_;
    int locksWithoutMemory_ = 0;
    int stillDrawingFlips_ = 0;

    FrameCallback frameCallback_;
    std::deque<CapturedFrame> keptFrames_;
    std::uint64_t presents_ = 0;
    std::uint64_t lostCaptures_ = 0;
    std::uint64_t composedPresents_ = 0;
    bool paintingFrame_ = false;
    std::vector<std::uint8_t> screen_;  // composeFrames: the display's pixels, painted frame by frame
    PaintScratch paintScratch_;
    std::vector<RecordedBox> boxes_;
    HostWindowState window_;
    std::vector<DWORD> menuOpenings_;
    bool menuOpen_ = false;
    std::vector<int> keysTakenByMenu_;   // pressed while the menu was open: their releases too
    std::vector<int> buttonsTakenByMenu_;
    POINT cursor_{0, 0};
    bool quitSent_ = false;
};

}  // namespace portable
