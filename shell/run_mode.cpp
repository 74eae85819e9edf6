#include "shell/run_mode.h"

#include <cstdint>

#include "present/display_setup.h"
#include "shared/player_state.h"

namespace {

// A mouse resting on a desk jitters by a pixel or two; a person moving it goes further.
constexpr LONG realMovementPixels = 4;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// The window number after a switch letter: blanks or a colon, then decimal digits. Null when
// there are no digits or the number does not fit a handle.
HWND windowNumber(const char* p) {
    p = skipBlanks(p);
    if (*p == ':') p = skipBlanks(p + 1);
    if (*p < '0' || *p > '9') return nullptr;
    std::uintptr_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const std::uintptr_t digit = static_cast<std::uintptr_t>(*p - '0');
        if (value > (UINTPTR_MAX - digit) / 10) return nullptr;
        value = value * 10 + digit;
    }
    return reinterpret_cast<HWND>(value);
}

RunMode ofKind(RunKind kind, HWND target = nullptr) {
    RunMode mode;
    mode.kind = kind;
    mode.targetWindow = target;
    return mode;
}

bool movedForReal(const POINT& from, const POINT& to) {
    const LONG dx = to.x - from.x;
    const LONG dy = to.y - from.y;
    return dx > realMovementPixels || dx < -realMovementPixels || dy > realMovementPixels ||
           dy < -realMovementPixels;
}

void anchorSaverCursor() {
    RunMode& mode = playerState.runMode;
    mode.cursorAnchored = GetCursorPos(&mode.cursorAnchor) != FALSE;
    mode.cursorParked = parkedCursorPosition(playerState.displayWidth, playerState.displayHeight);
}

// A person moved the mouse: the cursor is away both from where it was when the picture came up
// and from where the program parked it. The system may carry out the parking move only after
// the program has read the cursor back, so arriving there is the program's own move.
bool movedByAPerson(const RunMode& mode, const POINT& now) {
    return mode.cursorAnchored && movedForReal(mode.cursorAnchor, now) && movedForReal(mode.cursorParked, now);
}

}  // namespace

RunMode screenSaverRunMode(const char* commandLine) {
    const char* p = skipBlanks(commandLine ? commandLine : "");
    if (*p == '\0') return ofKind(RunKind::Settings);
    if (*p == '/' || *p == '-') ++p;
    const char letter = lowerCase(*p);
    // The switch is one letter: "/s" and "/s:..." are switches, "/start" is not.
    const char after = letter == '\0' ? '\0' : p[1];
    if (after != '\0' && after != ':' && !isBlank(after)) return ofKind(RunKind::Settings);
    switch (letter) {
        case 's': return ofKind(RunKind::ScreenSaver);
        case 'p': return ofKind(RunKind::Preview, windowNumber(p + 1));
        case 'c': return ofKind(RunKind::Settings, windowNumber(p + 1));
        default: return ofKind(RunKind::Settings);
    }
}

void applyRunModeAtStart(const RunMode& mode) {
    playerState.runMode = mode;
    if (isPlayer(mode)) return;
    playerState.stretchToDisplay = mode.stretch ? 1 : 0;
    // A picture in another program's window is never the active window, yet it is what the
    // person looks at: it keeps the active pace from the start.
    if (inputRuleOf(mode.kind) == InputRule::Ignore) playerState.appActive = 1;
    // The preview counts as full screen too, though it is presented into its window: no menu,
    // no window-size limits, no error box over someone else's window.
    playerState.fullScreen = 1;
}

bool chooseDisplayForRunMode(HWND window, DisplayRequest request) {
    const RunMode& mode = playerState.runMode;
    const bool ready = mode.kind == RunKind::Preview ? SUCCEEDED(setUpDisplayInWindow(window))
                                                     : chooseDisplayMode(window, request);
    // Full screen parks the cursor: that move is the program's own, not the person's.
    if (ready && inputRuleOf(mode.kind) == InputRule::EndOnInput) anchorSaverCursor();
    return ready;
}

bool followTargetWindow(HWND window) {
    const RunMode& mode = playerState.runMode;
    if (mode.kind != RunKind::Preview) return true;
    if (!IsWindow(mode.targetWindow)) {
        // Destroying a window takes its children along; this is for a window that went without.
        PostMessageA(window, WM_CLOSE, 0, 0);
        return false;
    }
    RECT target{0, 0, 0, 0};
    RECT own{0, 0, 0, 0};
    GetClientRect(mode.targetWindow, &target);
    GetClientRect(window, &own);
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    if (width == own.right - own.left && height == own.bottom - own.top) return true;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (chooseDisplayForRunMode(window, DisplayRequest::Reestablish)) return true;
    releaseDisplay();  // the next pass finds no display and ends the program
    return false;
}

bool takeSaverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const InputRule rule = inputRuleOf(playerState.runMode.kind);
    if (rule == InputRule::Player) return false;
    const bool ending = rule == InputRule::EndOnInput;
    result = 0;
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (ending) PostMessageA(window, WM_CLOSE, 0, 0);
            return true;
        case WM_MOUSEMOVE: {
            // Moves that arrive while the display is still being set up (the window appearing
            // under the cursor) come before the anchor and do not count.
            POINT now{0, 0};
            if (ending && GetCursorPos(&now) && movedByAPerson(playerState.runMode, now))
                PostMessageA(window, WM_CLOSE, 0, 0);
            return true;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
            return true;
        case WM_ACTIVATE:
            if (ending) return false;  // a screen saver is the active window: as the player
            result = DefWindowProcA(window, message, wParam, lParam);
            return true;
        case WM_SETCURSOR:
            if (!ending) return false;
            SetCursor(nullptr);  // a screen saver shows no pointer
            result = TRUE;
            return true;
        case WM_SYSCOMMAND:
            if (!ending) return false;
            // A running screen saver is not started again, and it lets the monitor power down,
            // which the player's full screen keeps from happening.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE) return true;
            if ((wParam & 0xFFF0) == SC_MONITORPOWER) {
                result = DefWindowProcA(window, message, wParam, lParam);
                return true;
            }
            return false;
        default:
            return false;
    }
}
