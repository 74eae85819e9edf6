// The narrow contract between the portable Win32/DirectDraw layer and whatever actually shows
// pixels and produces input. The layer reaches the machine only through the installed Host:
// its clock, its display (desktop mode, full-screen modes, presentation of the primary surface,
// display faults), its input events, its cursor and its modal boxes.
//
// Hosts: headless/headless.cpp (an in-memory display with a virtual clock, for tests and the
// headless renderer) and sdl/sdl_*.cpp (a real window). A program chooses its host explicitly by
// installing it before it enters WinMain. Nothing outside platform/ includes a host's source.
//
// The base class is a complete, deterministic "machine with nothing attached": a steady real
// clock, a 1024 x 768 x 32 desktop that accepts no full-screen mode, no input, message boxes
// answered with OK. Hosts override what they provide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/portable/hosts/frame_steps.h"
#include "platform/portable/types.h"

namespace portable {

struct DisplayMode {
    int width = 1024;
    int height = 768;
    PixelLayout layout = PixelLayout::Xrgb8888;
    int refreshRate = 60;
    bool operator==(const DisplayMode& o) const {
        return width == o.width && height == o.height && layout == o.layout;
    }
};

// The fixed palette of 8-bit displays: 3-3-2 bits of red, green and blue.
const std::uint32_t* defaultPalette();

// One input or window event, in Win32 terms (virtual-key codes, screen coordinates).
struct HostEvent {
    enum class Kind : std::uint8_t {
        KeyDown,
        KeyUp,
        MouseDown,
        MouseUp,
        MouseMove,
        Minimise,
        Restore,
        Activate,
        Deactivate,
        Close,        // the user asked to close the window (close box)
        WindowMoved,  // the window's top-left corner moved to (x, y)
        Quit,         // the host is going away (end of a headless run, session end)
    };
    Kind kind = Kind::KeyDown;
    int virtualKey = 0;  // Win32 virtual-key code (VK_ESCAPE, 'M', ...)
    bool alt = false;
    bool shift = false;
    bool control = false;
    int button = 0;  // 0 left, 1 right, 2 middle
    int x = 0;       // screen coordinates
    int y = 0;
};

// Where the layer's main window is, as the layer keeps it (screen coordinates).
struct HostWindowState {
    RECT outer{0, 0, 0, 0};
    RECT client{0, 0, 0, 0};
    bool visible = false;
    bool minimised = false;
    bool fullScreen = false;  // the window owns an exclusive full-screen display
    bool hasMenu = false;
    std::string title;
};

// What kind of surface the layer is about to create (for scripted refusals).
enum class SurfaceKind : std::uint8_t {
    WindowedPrimary,
    FlipChain,
    OffscreenVideo,
    OffscreenSystem,
    Offscreen,  // no memory preference
};

// A modal box: a caption, lines of text and buttons; the host answers with a button id.
struct DialogButton {
    int id = 1;
    std::string label;
    bool isDefault = false;
};
struct DialogContent {
    std::string caption;
    std::vector<std::string> texts;
    std::vector<DialogButton> buttons;
    // How many answers the box has already left unanswered: 0 when it is first asked. A box
    // that is asked again did not take the answer given (its procedure ignored it).
    int unanswered = 0;
};

// A dialog answer that gives the box up: the host has no answer the box takes (it ignored the
// host's own and the close as well). DialogBoxParamA then destroys it and returns -1.
inline constexpr int noDialogAnswer = -1;

class Host {
public:
    virtual ~Host() = default;

    // ---- clock
    virtual LONGLONG counterFrequency();  // ticks per second; 0 when there is no counter
    virtual LONGLONG counterTicks();
    virtual DWORD milliseconds();  // since the host started
    virtual void sleep(DWORD ms);

    // ---- display
    virtual DisplayMode desktopMode();                     // the display's current mode
    virtual std::vector<DisplayMode> displayModes();       // the full-screen modes it offers
    virtual RECT workArea();  // the desktop less its panels (screen coordinates); the whole desktop by default
    virtual bool setDisplayMode(const DisplayMode& mode);  // full-screen switch; false when refused
    virtual void restoreDisplayMode();                     // back to the user's own desktop mode
    virtual std::uint32_t displayLossCount();              // grows each time surfaces are lost
    virtual std::uint32_t foreignModeChangeCount();        // grows when another program changes the mode
    virtual bool displayHeldElsewhere();                   // another program owns the display exclusively
    virtual bool windowedDisplayAllowed();                 // false: windowed set-up is refused
    virtual bool surfaceAllowed(SurfaceKind kind, int width, int height);
    virtual bool takeLockWithoutMemory();  // true once per scripted fault: the next lock yields no memory
    virtual bool takeFlipStillDrawing();   // true while scripted: this flip reports "still drawing"
    // The primary surface changed inside `area` (a flip: the whole display; a windowed blit: the
    // window's client rectangle). `fullScreen` tells which.
    virtual void present(const PixelView& primary, const RECT& area, bool fullScreen);
    // True when the host holds the display's surfaces itself: the layer then keeps the primary
    // surface and the surfaces drawn onto it as the steps drawn onto them (memory only for what
    // is locked or read) and presents with presentFrame instead of present. Asked once per
    // surface, when it is made.
    virtual bool composesFrames();
    // As present, with the primary surface's pixels given as the steps that make them; the
    // steps' sources stay as they are only for the length of the call.
    virtual void presentFrame(const ComposedFrame& primary, const RECT& area, bool fullScreen);

    // ---- input and windows
    virtual bool pollEvent(HostEvent& event);  // false when no event is pending
    virtual void waitEvent();                  // block until an event is pending
    virtual bool cursorPos(POINT& point);
    virtual bool setCursorPos(int x, int y);
    virtual void windowChanged(const HostWindowState& state);
    // Alt or F10 was pressed and released alone over the main window, which has a menu bar: the
    // bar takes the keyboard with its first popup open, until Esc, a choice or a click elsewhere.
    // The program goes on meanwhile. A host without a menu bar does nothing.
    virtual void openMenuBar();

    // ---- modal boxes (they block; the animation stands still meanwhile)
    virtual int messageBox(const std::string& text, const std::string& caption, UINT type);
    // A button id, IDOK, IDCANCEL (the box closed, or Esc) or noDialogAnswer. The base answers
    // the default button, then, asked again, closes the box, then gives it up.
    virtual int runDialog(const DialogContent& content);
};

// Where a window's client area lies on the screen. The USER layer, which keeps the windows,
// installs its query; the display layer reads it to clip blits onto a windowed primary surface.
// Without a query (or for a window it does not know) the client area is the whole desktop.
using ClientAreaQuery = bool (*)(HWND window, RECT& clientOnScreen);
void installClientAreaQuery(ClientAreaQuery query);
bool clientAreaOnScreen(HWND window, RECT& clientOnScreen);

// The installed host; the base Host until a program installs its own.
Host& host();
// Installs a host (not owned; null puts the base Host back).
void installHost(Host* newHost);

}  // namespace portable
