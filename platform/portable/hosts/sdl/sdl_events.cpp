// The SDL host's events: the pump that turns SDL's events into the layer's, the window's own
// events (exposure, moves, minimising, focus, closing, display changes) and the mouse, which
// operates the menu bar where it lies over it.
#include "platform/portable/hosts/sdl/sdl_host_object.h"

namespace portable::sdl {

bool SdlHost::pollEvent(HostEvent& event) {
    SDL_Event e;
    while (pending_.empty() && SDL_PollEvent(&e)) translate(e);
    if (pending_.empty()) {
        checkDesktopMode();
        return false;
    }
    event = pending_.front();
    pending_.pop_front();
    return true;
}

void SdlHost::waitEvent() {
    if (pending_.empty()) SDL_WaitEvent(nullptr);
}

void SdlHost::translate(const SDL_Event& e) {
    if (inForeignWindow()) {
        translateForeign(e);
        return;
    }
    switch (e.type) {
        case SDL_QUIT: queue(HostEvent::Kind::Quit); break;
        case SDL_WINDOWEVENT: translateWindowEvent(e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: translateKey(e.key); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: translateButton(e.button); break;
        case SDL_MOUSEMOTION: translateMotion(e.motion); break;
        case SDL_DISPLAYEVENT:
            // A screen came, went or turned: the mode the program set up may be gone.
            ++foreignModeChanges_;
            checkDesktopMode();
            break;
        case SDL_RENDER_TARGETS_RESET: ++lossCount_; break;
        case SDL_RENDER_DEVICE_RESET:
            ++lossCount_;
            {
                // The renderer's textures are gone: the road starts again (the host's surfaces are lost).
                road_.reset();
                std::string ignored;
                startRoad(ignored);
            }
            break;
        default: break;
    }
}

void SdlHost::translateWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: redraw(); break;
        case SDL_WINDOWEVENT_MOVED: {
            // Moves of a window the layer hid or destroyed (the window manager letting go of it)
            // are nobody's business.
            if (fullScreen_ || !haveLayer_ || !layer_.visible) break;
            if (placedAsAsked(e.data1, e.data2)) break;
            const POINT origin{e.data1 / scale_, e.data2 / scale_ + menuOffset()};
            if (origin.x == syncedClientOrigin_.x && origin.y == syncedClientOrigin_.y) break;
            syncedClientOrigin_ = origin;
            HostEvent moved;
            moved.kind = HostEvent::Kind::WindowMoved;
            moved.x = origin.x - (layer_.client.left - layer_.outer.left);
            moved.y = origin.y - (layer_.client.top - layer_.outer.top);
            pending_.push_back(moved);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            menu_.close();
            followScreenSaver();
            queue(HostEvent::Kind::Minimise);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (!minimised_) break;  // leaving a maximised or full-screen state is no restore
            minimised_ = false;
            followScreenSaver();
            queue(HostEvent::Kind::Restore);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: queue(HostEvent::Kind::Activate); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (menu_.isOpen()) {
                menu_.close();
                redraw();
            }
            queue(HostEvent::Kind::Deactivate);
            break;
        case SDL_WINDOWEVENT_CLOSE: queue(HostEvent::Kind::Close); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: checkDesktopMode(); break;
        default: break;
    }
}

void SdlHost::translateButton(const SDL_MouseButtonEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    const int mx = e.x / scale_, my = e.y / scale_;  // the menu's own pixels
    const int button = e.button == SDL_BUTTON_LEFT ? 0 : e.button == SDL_BUTTON_RIGHT ? 1 : e.button == SDL_BUTTON_MIDDLE ? 2 : -1;
    if (button < 0) return;
    if (!down && swallowedButtons_.test(button)) {
        swallowedButtons_.reset(button);
        // Releasing over an item after pressing on the title chooses it, as a drag through a menu does.
        if (menu_.isOpen() && menu_.lineAt(mx, my) >= 0) chooseFromMenu(menu_.commandAt(menu_.lineAt(mx, my)));
        return;
    }
    if (down && menu_.isOpen()) {
        swallowedButtons_.set(button);
        const int line = menu_.lineAt(mx, my);
        const int title = menu_.titleAt(mx, my);
        if (line >= 0) {
            swallowedButtons_.reset(button);
            chooseFromMenu(menu_.commandAt(line));
            swallowedButtons_.set(button);
        } else if (title >= 0 && title != menu_.openPopup()) {
            menu_.open(title);
            redraw();
        } else {
            menu_.close();
            redraw();
        }
        return;
    }
    if (down && menuShown() && my < MenuBar::barHeight) {
        swallowedButtons_.set(button);
        const int title = menu_.titleAt(mx, my);
        if (title >= 0 && button == 0) {
            menu_.open(title);
            redraw();
        }
        return;
    }
    HostEvent click;
    click.kind = down ? HostEvent::Kind::MouseDown : HostEvent::Kind::MouseUp;
    click.button = button;
    const POINT p = windowToScreen(e.x, e.y);
    click.x = p.x;
    click.y = p.y;
    const SDL_Keymod mod = SDL_GetModState();
    click.alt = (mod & KMOD_ALT) != 0;
    click.shift = (mod & KMOD_SHIFT) != 0;
    click.control = (mod & KMOD_CTRL) != 0;
    pending_.push_back(click);
}

void SdlHost::translateMotion(const SDL_MouseMotionEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    const int mx = e.x / scale_, my = e.y / scale_;  // the menu's own pixels
    if (menu_.isOpen()) {
        const int title = menu_.titleAt(mx, my);
        const int line = menu_.lineAt(mx, my);
        if (title >= 0 && title != menu_.openPopup()) {
            menu_.open(title);
            redraw();
        } else if (line != menu_.highlighted() && (line >= 0 || menu_.popupRect().contains(mx, my))) {
            menu_.highlight(line);
            redraw();
        }
        return;
    }
    if (menuShown() && my < MenuBar::barHeight) return;
    HostEvent move;
    move.kind = HostEvent::Kind::MouseMove;
    const POINT p = windowToScreen(e.x, e.y);
    move.x = p.x;
    move.y = p.y;
    pending_.push_back(move);
}

}  // namespace portable::sdl
