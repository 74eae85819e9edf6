// The SDL host's object, shared by the files that implement it, one concern a file:
//   sdl_host.cpp        start and end, the clock, the modal boxes
//   sdl_display.cpp     display modes, full screen, presentation of frames (through one of
//                       the roads of sdl_frame_road.h)
//   sdl_scale.cpp       the desktop's scale factor on high-density screens
//   sdl_window.cpp      the window's place, size, visibility and icon; the cursor
//   sdl_window_menu.cpp the menu bar: its contents, drawing and chosen commands
//   sdl_events.cpp      the event pump, window events and the mouse
//   sdl_key_events.cpp  keys, including those that operate the menu
//   sdl_screen_saver.cpp  the desktop's screen saver, held off in full screen only
//   sdl_foreign.cpp     someone else's X window as the display (sdl_foreign_window.h finds it)
// Nothing outside these files includes it; programs use sdl_host.h.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/portable/hosts/host.h"
#include "platform/portable/hosts/sdl/sdl_frame_road.h"
#include "platform/portable/hosts/sdl/sdl_foreign_window.h"
#include "platform/portable/hosts/sdl/sdl_host.h"
#include "platform/portable/hosts/sdl/sdl_layout.h"
#include "platform/portable/hosts/sdl/sdl_menu.h"

namespace portable::sdl {

class SdlHost final : public Host {
public:
    explicit SdlHost(const SdlHostSettings& settings) : settings_(settings) {}
    ~SdlHost() override;
    bool start(std::string& error);

    // ---- clock
    LONGLONG counterFrequency() override { return static_cast<LONGLONG>(SDL_GetPerformanceFrequency()); }
    LONGLONG counterTicks() override { return static_cast<LONGLONG>(SDL_GetPerformanceCounter()); }
    DWORD milliseconds() override { return SDL_GetTicks(); }
    void sleep(DWORD ms) override { SDL_Delay(ms); }

    // ---- display
    DisplayMode desktopMode() override;
    std::vector<DisplayMode> displayModes() override;
    RECT workArea() override;
    bool setDisplayMode(const DisplayMode& mode) override;
    void restoreDisplayMode() override;
    std::uint32_t displayLossCount() override { return lossCount_; }
    std::uint32_t foreignModeChangeCount() override { return foreignModeChanges_; }
    bool windowedDisplayAllowed() override { return !foreign_.active(); }
    void present(const PixelView& primary, const RECT& area, bool fullScreen) override;
    bool composesFrames() override { return true; }
    void presentFrame(const ComposedFrame& primary, const RECT& area, bool fullScreen) override;

    // ---- input and windows
    bool pollEvent(HostEvent& event) override;
    void waitEvent() override;
    bool cursorPos(POINT& point) override;
    bool setCursorPos(int x, int y) override;
    void windowChanged(const HostWindowState& state) override;
    void openMenuBar() override;

    // ---- modal boxes
    int messageBox(const std::string& text, const std::string& caption, UINT type) override;
    int runDialog(const DialogContent& content) override;

private:
    // Events
    void translate(const SDL_Event& event);
    void translateWindowEvent(const SDL_WindowEvent& event);
    void translateKey(const SDL_KeyboardEvent& event);
    bool placedAsAsked(int x, int y);
    void translateButton(const SDL_MouseButtonEvent& event);
    void translateMotion(const SDL_MouseMotionEvent& event);
    bool menuKey(const SDL_KeyboardEvent& event, int virtualKey);
    void chooseFromMenu(UINT id);
    void queue(HostEvent::Kind kind) {
        HostEvent e;
        e.kind = kind;
        pending_.push_back(e);
    }
    void checkDesktopMode();
    void followScreenSaver();  // after fullScreen_ or minimised_ changed

    // Someone else's window as the display (sdl_foreign.cpp)
    bool inForeignWindow() const { return foreign_.active(); }
    DisplayMode foreignWindowMode() const;  // its size, in the layout shown there
    bool setForeignMode(const DisplayMode& mode);
    void translateForeign(const SDL_Event& event);
    void checkForeignWindow();

    // Window geometry
    bool menuShown() const { return !fullScreen_ && layer_.hasMenu && !menu_.empty(); }
    int menuOffset() const { return menuShown() ? MenuBar::barHeight : 0; }
    void applyWindowedGeometry(bool force);
    POINT windowToScreen(int x, int y) const;
    Placement fullScreenPlacement() const;  // where the picture is drawn now
    Placement pointerPlacement() const;     // where it is once the window covers the screen

    // Drawing
    bool startRoad(std::string& error);
    void reportRoad() const;
    void reportFrames() const;
    WindowLook look();  // what the window shows around the frame now
    void redraw();
    void drawMenu(int windowWidth);  // into menuPixels_, when what it shows changed
    void setIconFromResources();
    void refreshMenu();

    const SdlHostSettings settings_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<FrameRoad> road_;
    std::uint64_t wholeViews_ = 0;  // primary surfaces presented as memory
    // Frames shown and this thread's CPU time since the first, for the report at the end.
    std::uint64_t framesShown_ = 0;
    double firstFrameCpuSeconds_ = 0;
    // Window pixels per program pixel: the desktop's integer scale factor on high-density screens.
    // Everything the program sees (desktop, window, pointer) is in program pixels.
    int scale_ = 1;
    std::vector<std::uint32_t> menuPixels_;  // the bar and the open popup, in 0x00RRGGBB
    int menuPixelsWidth_ = 0, menuPixelsHeight_ = 0;
    // What the menu pixels show, so that they are drawn again only when that changes.
    struct MenuLook {
        int openPopup = -2, highlighted = -2, width = 0;
        unsigned version = 0;
        bool operator==(const MenuLook&) const = default;
    };
    MenuLook menuDrawn_;
    unsigned menuVersion_ = 1;
    unsigned menuPixelsVersion_ = 1;

    HostWindowState layer_;  // the window as the layer keeps it
    bool haveLayer_ = false;
    bool shown_ = false;
    bool minimised_ = false;
    bool iconSet_ = false;
    POINT syncedClientOrigin_{-1000000, -1000000};  // the client origin both sides agree on
    // A placement the host asked the window manager for, awaiting its confirmation. The first
    // placement after mapping the window or leaving full screen can land off by the frame's
    // size (the frame is not known yet), so a different answer is corrected once.
    struct PlacementRequest {
        bool pending = false;
        POINT position{0, 0};
        Uint32 ticks = 0;
        int correctionsLeft = 0;
    } placement_;
    HMENU menuHandle_ = nullptr;
    bool menuHadItems_ = false;
    MenuBar menu_;
    std::bitset<SDL_NUM_SCANCODES> swallowedKeys_;  // pressed while the menu had the keyboard
    std::bitset<8> swallowedButtons_;

    bool fullScreen_ = false;
    DisplayMode current_;      // the mode the layer set while full screen
    // The size the full-screen window takes (the switched mode, or the desktop when shown
    // scaled); the pointer is mapped with it even while the window is still growing.
    int fullScreenOutputWidth_ = 0, fullScreenOutputHeight_ = 0;
    SDL_DisplayMode lastDesktop_{};
    std::uint32_t lossCount_ = 0;
    std::uint32_t foreignModeChanges_ = 0;
    bool screenSaverHeld_ = false;

    std::deque<HostEvent> pending_;

    ForeignWindow foreign_;
    int foreignWidth_ = 0, foreignHeight_ = 0;  // its size as last reported to the layer
    bool foreignGoneReported_ = false;
};

}  // namespace portable::sdl
